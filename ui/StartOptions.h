// The window's command line, read before Qt starts so that --help and --version need no display;
// Qt's own options are passed on to QApplication.
#pragma once

#include <string>
#include <string_view>

enum class TStartAction { Run, Help, Version, BadUsage };

struct TStartOptions {
    TStartAction Action = TStartAction::Run;
    // Keep the register in the user's data folder instead of the current one.
    bool DataHome = false;
    // For BadUsage: what was wrong, in words.
    std::string Problem;
    // The values of Qt's -platform and -display, empty when not given: they tell whether there is a screen.
    std::string Platform;
    std::string Display;
};

TStartOptions ParseStartOptions(int argc, const char* const* argv);

// The text of --help, which bad usage prints on standard error.
extern const std::string_view kStartUsage;
