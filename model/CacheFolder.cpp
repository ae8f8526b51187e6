/*
 * Works out where a register's companion files go in the user's cache folder: Locate computes the
 * folder, Make also creates it, and NameOf turns the path resolved by AbsolutePathOf into a file
 * name.
 */
#include "CacheFolder.h"

#include "Checksum.h"
#include "FileSys.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cache_folder {

int Locate(std::string& folder) {
    folder = filesys::UserFolder("XDG_CACHE_HOME", ".cache");
    return folder.empty() ? ENOENT : 0;
}

int Make(std::string& folder) {
    if (const int error = Locate(folder)) return error;
    return filesys::MakeFolders(folder);
}

std::string AbsolutePathOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(filesys::FolderOf(path).c_str(), nullptr),
                                                             &std::free);
    // A folder that cannot be resolved, such as a missing one, leaves the path as given, which may
    // be relative.
    if (folder == nullptr) return path;
    const std::string absolute = folder.get();
    return absolute == "/" ? "/" + name : absolute + "/" + name;
}

std::string NameOf(const std::string& path) {
    constexpr std::size_t kTail = 64;
    const std::string absolute = AbsolutePathOf(path);
    TChecksum digest;
    digest.Add(absolute.data(), absolute.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.Value()));
    // At most the last 64 bytes are kept: a path of 100 bytes is cut at offset 36, so the whole
    // name has at most 16 + 1 + 64 = 81 bytes.
    std::string tail = absolute.substr(absolute.size() > kTail ? absolute.size() - kTail : 0);
    std::replace(tail.begin(), tail.end(), '/', '%');
    return std::string(hex) + "-" + tail;
}

}  // namespace cache_folder
