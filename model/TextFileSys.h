// The operating-system calls of the text file, gathered in one table so that
// tests can make any of them fail. The production code calls every one of
// these through Sys(); the defaults are the POSIX calls themselves.
//
// A test replaces entries for the time of one scope:
//
//     textfile_detail::TSysOverride guard;
//     guard.Calls().Fsync = [](int) { errno = EIO; return -1; };
//
// The guard restores the previous table when it goes out of scope.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace textfile_detail {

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
};

// The POSIX calls.
TSysCalls DefaultSysCalls() noexcept;

// The table in use.
TSysCalls& Sys() noexcept;

// Replaces entries of the table for one scope; not for concurrent use.
class TSysOverride {
public:
    TSysOverride() noexcept : FSaved(Sys()) {}
    ~TSysOverride() { Sys() = FSaved; }
    TSysOverride(const TSysOverride&) = delete;
    TSysOverride& operator=(const TSysOverride&) = delete;

    TSysCalls& Calls() noexcept { return Sys(); }
    // The table as it was when the guard was made, for wrappers that fail
    // some calls and pass the others on.
    const TSysCalls& Saved() const noexcept { return FSaved; }

private:
    TSysCalls FSaved;
};

}  // namespace textfile_detail
