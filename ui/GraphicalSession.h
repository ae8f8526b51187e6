// Whether the window has a screen to go on. Without one QApplication ends
// the program with an abort, so the program asks first and says what to do.
#pragma once

#include <string>
#include <string_view>

#include "StartOptions.h"

// Whether one of the platforms that Qt would try can reach its screen: the
// -platform option or QT_QPA_PLATFORM (a list parted by ";", each with
// ":arguments" perhaps), by default X11 and Wayland. X11 needs -display or
// DISPLAY; Wayland WAYLAND_DISPLAY, WAYLAND_SOCKET or the compositor's
// usual socket wayland-0 in XDG_RUNTIME_DIR. Every other platform
// (offscreen, vnc, eglfs, ...) is taken to have one: Qt tells its own
// failures.
bool GraphicalSessionFound(const TStartOptions& options);

// The line that says so on standard error, in Russian and English, with
// the command that starts the program on an X server of its own.
std::string NoGraphicalSessionLine(std::string_view program);
