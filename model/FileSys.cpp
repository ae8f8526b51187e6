#include "FileSys.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <vector>

namespace filesys {
namespace {

int PosixOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int PosixLstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int PosixFstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int PosixRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int PosixRenameExchange(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

}  // namespace

// clang-format off
TSysCalls DefaultSysCalls() noexcept {
    return TSysCalls{&PosixOpen, &::read, &::write, &::fsync, &::close, &::rename, &::unlink, &PosixFstat, &PosixLstat,
                     &::readlink, &::fchmod, &::fchown, &::link, &PosixRenameNoReplace, &::ftruncate, &::lseek,
                     &::mkdir, &PosixRenameExchange, &::llistxattr, &::lgetxattr, &::fsetxattr};
}
// clang-format on

TSysCalls& Sys() noexcept {
    static TSysCalls calls = DefaultSysCalls();
    return calls;
}

// The one translation of the system's errno values into error codes:
//
//   errno                               code   message
//   ENOENT, opening for reading          2     File not found
//   ENOENT, creating for writing         3     Invalid filename (a folder is missing)
//   ENOTDIR, ENAMETOOLONG                3     Invalid filename
//   EMFILE, ENFILE                       4     Too many open files
//   EACCES, EPERM, EROFS, EISDIR         5     File access denied
//   ENXIO (a socket, a missing device)   5     File access denied
//   ENOSPC, EDQUOT, EFBIG              112     I/O error 112 (disk full)
//   any other                  1000 + errno    I/O error 10xx
//
// 1000 + errno keeps every other failure apart from the codes above and
// from the text file's own codes 103 to 106.
int ErrorCodeOf(int error, TOpening opening) noexcept {
    switch (error) {
        case ENOENT: return opening == TOpening::ForReading ? 2 : 3;
        case ENOTDIR:
        case ENAMETOOLONG: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENXIO: return 5;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 112;
        default: return 1000 + error;
    }
}

int OpenFile(const std::string& path, int flags, mode_t mode) {
    return Retrying([&] { return Sys().Open(path.c_str(), flags | O_CLOEXEC, mode); });
}

void CloseQuietly(int fd) noexcept {
    if (fd >= 0) Sys().Close(fd);
}

void UnlinkQuietly(const std::string& path) noexcept {
    const int saved = errno;
    Sys().Unlink(path.c_str());
    errno = saved;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
    return Retrying([&] { return Sys().Read(fd, buffer, size); });
}

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = Retrying([&] { return Sys().Write(fd, data, size); });
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;  // no progress: the device takes no more
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CopyBytes(int in, int out, off_t size, TChecksum& sum, off_t& copied) {
    std::vector<char> block(kReadBlockSize);
    for (copied = 0; size < 0 || copied < size;) {
        const std::size_t most =
            size < 0 ? block.size() : std::min(block.size(), static_cast<std::size_t>(size - copied));
        const ssize_t got = ReadSome(in, block.data(), most);
        if (got < 0) return errno;
        if (got == 0) return size < 0 ? 0 : EIO;
        sum.Add(block.data(), static_cast<std::size_t>(got));
        const int error = out < 0 ? 0 : WriteAll(out, block.data(), static_cast<std::size_t>(got));
        if (error != 0) return error;
        copied += got;
    }
    return 0;
}

int SyncFolder(const std::string& folder) {
    const int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno;
    const int result = Sys().Fsync(fd) == 0 ? 0 : errno;
    CloseQuietly(fd);
    return result;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int ResolveLinks(std::string& path) {
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (Sys().Lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (info.st_uid != ::geteuid() && info.st_uid != 0) return EACCES;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = Sys().Readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : FolderOf(path).append("/").append(next);
    }
    return ELOOP;
}

}  // namespace filesys
