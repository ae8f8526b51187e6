// Whether the window has a screen. Without one QApplication aborts, so the program asks first and says what to do.
#pragma once

#include <string>
#include <string_view>

#include "StartOptions.h"

// Whether one of the platforms that Qt would try reaches its screen: those of -platform or QT_QPA_PLATFORM (parted
// by ";", each perhaps with ":arguments"), by default X11 and Wayland. X11 needs -display or DISPLAY; Wayland
// WAYLAND_DISPLAY, WAYLAND_SOCKET or wayland-0 in XDG_RUNTIME_DIR. Any other platform (offscreen, vnc, ...) counts
// as reachable: Qt tells its own failures.
bool GraphicalSessionFound(const TStartOptions& options);

// The line that says so on standard error, in Russian and English, with the command that starts it under xvfb-run.
std::string NoGraphicalSessionLine(std::string_view program);
