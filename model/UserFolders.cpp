/*
 * Works out where the user's files belong from the environment or the password entry, and derives
 * from a register's path a single flat file name in the cache folder. CacheFileOf only computes
 * the name; MakeCacheFileOf computes the same name and also makes the folders above it. Failure
 * comes back as an empty string or an errno value.
 */
#include "UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Checksum.h"
#include "FileSys.h"

namespace user_folders {
namespace {

// A relative or empty value counts as unset, so the result cannot depend on the current folder.
std::string AbsolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
}

std::string HomeFolder() {
    std::string home = AbsolutePathIn("HOME");
    if (!home.empty()) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// The same however the register was reached.
std::string AbsolutePathOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the folder is resolved, so the file itself need not exist, and a register that is a
    // link keeps its own name. realpath allocates the result, hence the free.
    const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(filesys::FolderOf(path).c_str(), nullptr),
                                                             &std::free);
    if (folder == nullptr) return path;
    const std::string absolute = folder.get();
    return absolute == "/" ? "/" + name : absolute + "/" + name;
}

}  // namespace

std::string UserFolder(const char* variable, const char* fallback) {
    const std::string given = AbsolutePathIn(variable);
    if (!given.empty()) return given + "/zakromnik";
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/" + fallback + "/zakromnik";
}

int MakeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the leading slash: "/a/b" makes "/a", then, with end at
    // npos, the whole "/a/b". EEXIST is no failure, as the upper folders usually exist.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (filesys::Sys().Mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (end == std::string::npos) return 0;
    }
}

std::string CacheFileOf(const std::string& path, const std::string& suffix) {
    constexpr std::size_t kTail = 64;
    const std::string folder = UserFolder("XDG_CACHE_HOME", ".cache");
    if (folder.empty()) return {};
    const std::string absolute = AbsolutePathOf(path);
    TChecksum digest;
    digest.Add(absolute.data(), absolute.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.Value()));
    // The digest covers the whole path, so paths that share an end still get different names. Of a
    // 100-byte path the last 64 bytes stay, from byte 36. A slash left in would name a subfolder.
    std::string tail = absolute.substr(absolute.size() > kTail ? absolute.size() - kTail : 0);
    std::replace(tail.begin(), tail.end(), '/', '%');
    return folder + "/" + hex + "-" + tail + suffix;
}

int MakeCacheFileOf(const std::string& path, const std::string& suffix, std::string& file) {
    file = CacheFileOf(path, suffix);
    return file.empty() ? ENOENT : MakeFolders(filesys::FolderOf(file));
}

}  // namespace user_folders
