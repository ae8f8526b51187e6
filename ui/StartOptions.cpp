#include "StartOptions.h"

const std::string_view kStartUsage =
    "Usage: zakromnik [--data-home]\n"
    "\n"
    "Opens the register of goods kept in goods.txt in the current folder.\n"
    "\n"
    "  --data-home  keep the register in the user's data folder instead,\n"
    "               $XDG_DATA_HOME/zakromnik (by default\n"
    "               ~/.local/share/zakromnik), made on first start\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "One window at a time keeps a register: a second start in the same\n"
    "folder says so and ends.\n";

TStartOptions ParseStartOptions(int argc, const char* const* argv) {
    TStartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.Action = TStartAction::Help;
            return options;
        }
        if (argument == "--version") {
            options.Action = TStartAction::Version;
            return options;
        }
        if (argument == "--data-home") {
            options.DataHome = true;
            continue;
        }
        options.Action = TStartAction::BadUsage;
        options.Problem = argument.starts_with('-') ? "unknown option '" + std::string(argument) + "'"
                                                    : "unexpected argument '" + std::string(argument) + "'";
        return options;
    }
    return options;
}
