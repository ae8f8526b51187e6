/*
 * Wraps the system's file calls, reached mostly through the table that Sys() returns, in helpers
 * that retry, check and keep errno. Those that yield a descriptor or a byte count return -1 and
 * leave the cause in errno, while the copying, syncing and link-resolving ones return 0 or the
 * error itself. The quiet ones preserve errno, so cleanup cannot hide the first failure.
 */
#include "FileSys.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <vector>

namespace filesys {
namespace {

int PosixOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int PosixLstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int PosixFstat(int fd, struct stat* info) { return ::fstat(fd, info); }
// Fails with EEXIST when the target exists, where a plain rename would replace it.
int PosixRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int PosixRenameExchange(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

}  // namespace

// clang-format off
TSysCalls DefaultSysCalls() noexcept {
    // Entries are matched by position, so their order must follow the fields of TSysCalls.
    return TSysCalls{&PosixOpen, &::read, &::write, &::fsync, &::close, &::rename, &::unlink, &PosixFstat, &PosixLstat,
                     &::readlink, &::fchmod, &::fchown, &::link, &PosixRenameNoReplace, &::ftruncate, &::lseek,
                     &::mkdir, &PosixRenameExchange, &::llistxattr, &::lgetxattr, &::fsetxattr, &::fremovexattr};
}
// clang-format on

TSysCalls& Sys() noexcept {
    // One table for the whole process, handed out by reference: a changed entry affects every
    // later call made through it.
    static TSysCalls calls = DefaultSysCalls();
    return calls;
}

int OpenFile(const std::string& path, int flags, mode_t mode) {
    return Retrying([&] { return Sys().Open(path.c_str(), flags | O_CLOEXEC, mode); });
}

int NotRegular(const struct stat& info) noexcept {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : EACCES;
}

int OpenRegular(const std::string& path, int flags, struct stat* info) {
    struct stat seen {};
    if (info == nullptr) info = &seen;
    // O_NONBLOCK keeps the opening of a FIFO from waiting for its other end. The type is then
    // checked on the descriptor, so a path that changes meanwhile cannot alter the answer.
    const int fd = OpenFile(path, flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    const int error = Sys().Fstat(fd, info) != 0 ? errno : NotRegular(*info);
    if (error == 0) return fd;
    CloseQuietly(fd);
    errno = error;
    return -1;
}

void CloseQuietly(int fd) noexcept {
    const int saved = errno;
    if (fd >= 0) Sys().Close(fd);
    errno = saved;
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
        // A write may be partial: after 3 of 10 bytes the next one starts at byte 3 with 7 left.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A negative size copies to the end of the input, and a negative out only adds the bytes to the
// checksum.
int CopyBytes(int in, int out, off_t size, TChecksum& sum) {
    std::vector<char> block(kReadBlockSize);
    for (off_t copied = 0; size < 0 || copied < size;) {
        const std::size_t most =
            size < 0 ? block.size() : std::min(block.size(), static_cast<std::size_t>(size - copied));
        const ssize_t got = ReadSome(in, block.data(), most);
        if (got < 0) return errno;
        // An end before the promised size is an error: a file of 50 bytes with size 80 gives EIO.
        if (got == 0) return size < 0 ? 0 : EIO;
        sum.Add(block.data(), static_cast<std::size_t>(got));
        const int error = out < 0 ? 0 : WriteAll(out, block.data(), static_cast<std::size_t>(got));
        if (error != 0) return error;
        copied += got;
    }
    return 0;
}

int Rewind(int fd) { return Sys().Lseek(fd, 0, SEEK_SET) < 0 ? errno : 0; }

int SyncFolder(const std::string& folder) {
    // Syncing the folder itself is what makes a new or renamed entry in it durable.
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
    // Follows up to 40 links in the last component. A missing name counts as success, leaving in
    // path the place where the file would be created.
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (Sys().Lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        // Only links owned by the effective user or root are followed.
        if (info.st_uid != ::geteuid() && info.st_uid != 0) return EACCES;
        // The spare byte reveals truncation: a result that fills the buffer means the target is
        // longer than lstat reported.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = Sys().Readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target starts from the link's folder: /a/b pointing to c becomes /a/c.
        path = next.starts_with('/') ? next : FolderOf(path).append("/").append(next);
    }
    return ELOOP;
}

}  // namespace filesys
