// Failing system calls for the text file's table, shared by the tests that
// make a save fail at each of its steps. Each call fails the way Injection
// says and passes every other call on to the system:
//
//     sys_faults::Injection = {ENOSPC, 3};  // the fourth write fails
//     filesys::TSysOverride guard;
//     guard.Calls().Write = &sys_faults::Write;
//
// Calls that tell the files of a save apart do so by path (the temporary
// ends in ".tmp") or by what the descriptor is (a folder, the temporary).
#pragma once

#include "FileSys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sys_faults {

// What the injected calls do; set by each test.
struct TInjection {
    int Errno = 0;             // the error of the failing call
    int FailingCall = 0;       // 0-based number of the call that fails among those of its kind (-1: none)
    std::size_t WriteCap = 0;  // writes before the failing one take at most this many bytes (0: all)
    int Calls = 0;             // calls of the kind seen so far
};
inline TInjection Injection;

inline bool FailsNow() { return Injection.Calls++ == Injection.FailingCall; }

inline int Failing() {
    errno = Injection.Errno;
    return -1;
}

inline const filesys::TSysCalls& System() {
    static const filesys::TSysCalls calls = filesys::DefaultSysCalls();
    return calls;
}

inline bool IsFolder(int fd) {
    struct stat info {};
    return System().Fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

inline bool IsTheTemporary(int fd) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && target.string().ends_with(".tmp");
}

// Whether the descriptor is open on a file whose path ends with name.
inline bool IsTheFile(int fd, std::string_view name) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && target.string().ends_with(name);
}

inline bool EndsWith(const char* path, std::string_view end) { return std::string_view(path).ends_with(end); }

// The opens of a save, told apart by their path and flags.
// Any new file: the temporary beside goods.txt and the one of a copy kept
// in the cache folder.
inline int OpenTemporary(const char* path, int flags, mode_t mode) {
    if (EndsWith(path, ".tmp")) return Failing();
    return System().Open(path, flags, mode);
}
// Only the temporary beside goods.txt, as a folder that refuses new files
// does: the save then rewrites the file in place.
inline int OpenTemporaryBeside(const char* path, int flags, mode_t mode) {
    if (EndsWith(path, "/goods.txt.tmp")) return Failing();
    return System().Open(path, flags, mode);
}
inline int OpenForTheProbe(const char* path, int flags, mode_t mode) {
    if (EndsWith(path, "/goods.txt") && (flags & O_ACCMODE) == O_WRONLY) return Failing();
    return System().Open(path, flags, mode);
}
inline int OpenTheFolder(const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) != 0) return Failing();
    return System().Open(path, flags, mode);
}

// The failing write takes nothing: it fails with Errno, or returns 0 when
// Errno is 0.
inline ssize_t Write(int fd, const void* data, size_t size) {
    if (FailsNow()) {
        errno = Injection.Errno;
        return Injection.Errno == 0 ? 0 : -1;
    }
    if (Injection.WriteCap != 0) size = std::min(size, Injection.WriteCap);
    return System().Write(fd, data, size);
}
// A write interrupted by a signal before it took anything.
inline ssize_t InterruptedWrite(int fd, const void* data, size_t size) {
    if (FailsNow()) {
        errno = EINTR;
        return -1;
    }
    return System().Write(fd, data, size);
}

inline int FsyncOfTheFile(int fd) { return IsFolder(fd) ? System().Fsync(fd) : Failing(); }
inline int FsyncOfTheFolder(int fd) { return IsFolder(fd) ? Failing() : System().Fsync(fd); }

// The failing close of the temporary: on Linux the descriptor is gone even
// when close fails.
inline int CloseOfTheTemporary(int fd) {
    if (!IsTheTemporary(fd) || !FailsNow()) return System().Close(fd);
    System().Close(fd);
    return Failing();
}

inline int Rename(const char*, const char*) { return Failing(); }
inline int Lstat(const char*, struct stat*) { return Failing(); }
inline int Fstat(int, struct stat*) { return Failing(); }
inline int Fchmod(int, mode_t) { return Failing(); }
inline int Fchown(int, uid_t, gid_t) { return Failing(); }

}  // namespace sys_faults
