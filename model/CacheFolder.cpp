#include "CacheFolder.h"

#include "Checksum.h"
#include "FileSys.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cache_folder {
namespace {

int MakeFolder(const std::string& folder) {
    if (filesys::Sys().Mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

}  // namespace

std::string AbsolutePathOf(const std::string& path) {
    const std::string folder = filesys::FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (resolved == nullptr) return path;
    const std::string absolute = resolved.get();
    return absolute == "/" ? "/" + name : absolute + "/" + name;
}

int Locate(std::string& folder) {
    const char* given = std::getenv("XDG_CACHE_HOME");
    const char* user = std::getenv("HOME");
    if (given != nullptr && given[0] == '/') {
        folder = std::string(given) + "/zakromnik";
    } else if (user != nullptr && user[0] == '/') {
        folder = std::string(user) + "/.cache/zakromnik";
    } else {
        return ENOENT;
    }
    return 0;
}

int Make(std::string& folder) {
    if (const int error = Locate(folder)) return error;
    if (const int error = MakeFolder(filesys::FolderOf(folder))) return error;
    return MakeFolder(folder);
}

std::string NameOf(const std::string& path) {
    constexpr std::size_t kTail = 64;
    const std::string absolute = AbsolutePathOf(path);
    TChecksum digest;
    digest.Add(absolute.data(), absolute.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.Value()));
    std::string tail = absolute.substr(absolute.size() > kTail ? absolute.size() - kTail : 0);
    std::replace(tail.begin(), tail.end(), '/', '%');
    return std::string(hex) + "-" + tail;
}

}  // namespace cache_folder
