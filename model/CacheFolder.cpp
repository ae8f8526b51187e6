#include "CacheFolder.h"

#include "FileSys.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace cache_folder {
namespace {

// The folder that the cache folders of programs are made in.
int CacheHome(std::string& home) {
    const char* given = std::getenv("XDG_CACHE_HOME");
    if (given != nullptr && given[0] == '/') {
        home = given;
        return 0;
    }
    const char* user = std::getenv("HOME");
    if (user == nullptr || user[0] != '/') return ENOENT;
    home = std::string(user) + "/.cache";
    return 0;
}

int MakeFolder(const std::string& folder) {
    if (filesys::Sys().Mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

// The absolute path of the file, its folder's links resolved: one register
// always gets the same name, however it was reached.
std::string AbsolutePathOf(const std::string& path) {
    const std::string folder = filesys::FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (resolved == nullptr) return path;
    const std::string absolute = resolved.get();
    return absolute == "/" ? "/" + name : absolute + "/" + name;
}

}  // namespace

int Make(std::string& folder) {
    std::string home;
    if (const int error = CacheHome(home)) return error;
    if (const int error = MakeFolder(home)) return error;
    folder = home + "/zakromnik";
    return MakeFolder(folder);
}

std::string CopyNameOf(const std::string& path) {
    std::string name = AbsolutePathOf(path);
    std::replace(name.begin(), name.end(), '/', '%');
    return name;
}

}  // namespace cache_folder
