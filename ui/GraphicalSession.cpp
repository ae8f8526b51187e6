/*
 * Walks the list of platforms and stops at the first that counts as reachable, judging by the
 * options, environment variables and, for Wayland, the existence of a socket file; no connection
 * is tried.
 */
#include "GraphicalSession.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

std::string NoGraphicalSessionLine(std::string_view program) {
    const std::string command = "xvfb-run -a " + std::string(program);
    return "zakromnik: окну нужен графический сеанс (X11 или Wayland), без него запустите: " + command +
           " / the window needs a graphical session (X11 or Wayland); without one, start it as: " + command + "\n";
}

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && *value != '\0';
}

bool WaylandReachable() {
    if (IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET")) return true;
    if (!IsSet("XDG_RUNTIME_DIR")) return false;
    const std::string usual = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/wayland-0";
    return ::access(usual.c_str(), F_OK) == 0;
}

bool PlatformReachable(std::string_view platform, const TStartOptions& options) {
    // "vnc:size=800x600" is judged as "vnc"; without a colon, find gives npos and substr keeps the
    // whole name.
    const std::string_view name = platform.substr(0, platform.find(':'));
    if (name == "xcb") return !options.Display.empty() || IsSet("DISPLAY");
    if (name.starts_with("wayland")) return WaylandReachable();
    return true;
}

}  // namespace

bool GraphicalSessionFound(const TStartOptions& options) {
    std::string_view platforms = options.Platform;
    if (platforms.empty() && IsSet("QT_QPA_PLATFORM")) platforms = std::getenv("QT_QPA_PLATFORM");
    if (platforms.empty()) platforms = "xcb;wayland";
    while (true) {
        const auto end = platforms.find(';');
        // "xcb;wayland" is tried as "xcb" (end is 3), then as "wayland", where end is npos and
        // substr takes the rest.
        if (PlatformReachable(platforms.substr(0, end), options)) return true;
        if (end == std::string_view::npos) return false;
        platforms.remove_prefix(end + 1);
    }
}
