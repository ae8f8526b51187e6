// The system calls of the goods file and its copies, and what wraps them. Every call is made through one table,
// Sys(), that a test replaces for one scope:
//     filesys::TSysOverride guard;
//     guard.Calls().Fsync = [](int) { errno = EIO; return -1; };
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <cerrno>
#include <cstddef>
#include <string>

#include "Checksum.h"

namespace filesys {

struct TSysCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* buffer, size_t size);
    ssize_t (*Write)(int fd, const void* buffer, size_t size);
    int (*Fsync)(int fd);
    int (*Close)(int fd);
    int (*Rename)(const char* from, const char* to);
    int (*Unlink)(const char* path);
    int (*Fstat)(int fd, struct stat* info);
    int (*Lstat)(const char* path, struct stat* info);
    ssize_t (*Readlink)(const char* path, char* buffer, size_t size);
    int (*Fchmod)(int fd, mode_t mode);
    int (*Fchown)(int fd, uid_t owner, gid_t group);
    int (*Link)(const char* from, const char* to);
    // rename that fails with EEXIST instead of replacing an existing file.
    int (*RenameNoReplace)(const char* from, const char* to);
    int (*Ftruncate)(int fd, off_t size);
    off_t (*Lseek)(int fd, off_t offset, int whence);
    int (*Mkdir)(const char* path, mode_t mode);
    // rename that swaps the two files; EINVAL where the file system cannot.
    int (*RenameExchange)(const char* from, const char* to);
    ssize_t (*Llistxattr)(const char* path, char* names, size_t size);
    ssize_t (*Lgetxattr)(const char* path, const char* name, void* value, size_t size);
    int (*Fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    int (*Fremovexattr)(int fd, const char* name);
};

TSysCalls DefaultSysCalls() noexcept;  // the POSIX calls
TSysCalls& Sys() noexcept;             // the table in use

// Replaces entries of the table for one scope; not for concurrent use.
class TSysOverride {
public:
    TSysOverride() noexcept : FSaved(Sys()) {}
    ~TSysOverride() { Sys() = FSaved; }
    TSysOverride(const TSysOverride&) = delete;
    TSysOverride& operator=(const TSysOverride&) = delete;

    TSysCalls& Calls() noexcept { return Sys(); }

private:
    TSysCalls FSaved;
};

inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// Makes a call again while a signal interrupts it.
template <typename TCall>
auto Retrying(TCall call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// Opens with O_CLOEXEC added; -1 and errno on failure.
int OpenFile(const std::string& path, int flags, mode_t mode = 0);
// Why a file is neither read nor replaced: EISDIR for a folder, EACCES for any other non-regular file, else 0.
int NotRegular(const struct stat& info) noexcept;
// Opens a regular file without waiting on a FIFO or device, and sets info when given; -1 and errno on failure.
int OpenRegular(const std::string& path, int flags, struct stat* info = nullptr);

// For a close or a removal that is only tidying up; errno stays as it was.
void CloseQuietly(int fd) noexcept;
void UnlinkQuietly(const std::string& path) noexcept;

// Reads at most size bytes: the count, 0 at the end, or -1 and errno.
ssize_t ReadSome(int fd, char* buffer, std::size_t size);
// Writes all bytes, continuing after short writes. 0 or the errno.
int WriteAll(int fd, const char* data, std::size_t size);

// Copies size bytes (all when size < 0) from in to out (nowhere when out < 0), adding them to sum.
// 0 or the errno; EIO when the bytes end before size.
int CopyBytes(int in, int out, off_t size, TChecksum& sum);

// Each 0 or the errno.
int Rewind(int fd);
int SyncFolder(const std::string& folder);

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& path);
// Follows symbolic links of the user or of root only (as protected_symlinks does; another's is EACCES) to the file
// meant. A missing last target is no error. 0 or the errno.
int ResolveLinks(std::string& path);

}  // namespace filesys
