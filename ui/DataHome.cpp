#include "DataHome.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// An environment variable that holds an absolute path; relative ones are
// to be ignored, as the base directory rules say.
std::string AbsolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsolutePathIn("HOME");
    if (!home.empty()) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

std::string Failure(const std::string& what, const std::string& path, int error) {
    return what + " '" + path + "': " + std::strerror(error);
}

}  // namespace

std::string DataHomeFolder() {
    std::string base = AbsolutePathIn("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    return base + "/zakromnik";
}

std::string EnterFolder(const std::string& folder) {
    // Each prefix that ends before a '/' and then the whole path, parents
    // first; one that exists already is fine.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure("cannot make the folder", prefix, errno);
        }
        if (end == std::string::npos) break;
    }
    if (::chdir(folder.c_str()) != 0) return Failure("cannot enter the folder", folder, errno);
    return {};
}
