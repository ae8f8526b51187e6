#include "StartOptions.h"

#include <string>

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
    "Qt's standard options (-platform, -style, -display, -qwindowgeometry\n"
    "and the others of every Qt program) go to Qt.\n"
    "\n"
    "One window at a time keeps a register: a second start in the same\n"
    "folder says so and ends.\n";

namespace {

// The options QApplication takes out itself, with one dash or two: those with a value, alone, or joined by "=".
constexpr std::string_view kQtOptionsWithValue =
    " -platform -platformpluginpath -platformtheme -plugin -qwindowgeometry -geometry -qwindowtitle -title"
    " -qwindowicon -icon -session -style -stylesheet -display -name ";
// The blanks at both ends matter: IsListed looks for an option with a blank on each side.
constexpr std::string_view kQtOptionsAlone = " -reverse -widgetcount -sync ";
constexpr std::string_view kQtOptionsJoined = " -style= -stylesheet= -qmljsdebugger= ";

// The added blanks make it a whole-word search, so "-sty" does not match "-style". An option that
// itself holds a blank is refused first, as "-widgetcount -sync" would otherwise match across two
// entries.
bool IsListed(std::string_view options, std::string_view option) {
    if (option.find(' ') != std::string_view::npos) return false;
    std::string spaced(1, ' ');
    spaced.append(option).push_back(' ');
    return options.find(spaced) != std::string_view::npos;
}

// Cuts after the first "=", so "-style=fusion" is looked up as "-style=".
bool IsJoinedQtOption(std::string_view option) {
    const auto equals = option.find('=');
    return equals != std::string_view::npos && IsListed(kQtOptionsJoined, option.substr(0, equals + 1));
}

// The message quotes the argument as it was typed; the form with one dash serves only the lookup.
std::string Problem(std::string_view argument, std::string_view qtOption) {
    // An option from this list gets here only as the last argument, with nothing after it to be
    // its value.
    if (IsListed(kQtOptionsWithValue, qtOption)) return "option '" + std::string(argument) + "' needs a value";
    return (argument.starts_with('-') ? "unknown option '" : "unexpected argument '") + std::string(argument) + "'";
}

}  // namespace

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
        const std::string_view qtOption = argument.starts_with("--") ? argument.substr(1) : argument;
        if (IsListed(kQtOptionsAlone, qtOption) || IsJoinedQtOption(qtOption)) continue;
        if (IsListed(kQtOptionsWithValue, qtOption) && ++i < argc) {
            if (qtOption == "-platform") options.Platform = argv[i];
            if (qtOption == "-display") options.Display = argv[i];
            continue;
        }
        options.Action = TStartAction::BadUsage;
        options.Problem = Problem(argument, qtOption);
        return options;
    }
    return options;
}
