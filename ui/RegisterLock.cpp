#include "RegisterLock.h"

#include "FileSys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace {

using TState = TRegisterLock::TState;

TState Lock(int fd) noexcept {
    if (fd < 0) return TState::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TState::Held;
    return errno == EWOULDBLOCK ? TState::HeldElsewhere : TState::Unavailable;
}

// Another process holding either lock holds the register.
TState Both(TState folder, TState file) noexcept {
    if (folder == TState::HeldElsewhere || file == TState::HeldElsewhere) return TState::HeldElsewhere;
    if (folder == TState::Held || file == TState::Held) return TState::Held;
    return TState::Unavailable;
}

bool SameFile(const struct stat& one, const struct stat& other) noexcept {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

TRegisterLock::TRegisterLock() {
    // Each open is a description of its own: two locks conflict in one process.
    std::string real = "goods.txt";
    if (filesys::ResolveLinks(real) != 0) real = "goods.txt";
    FName = real.substr(real.rfind('/') + 1);
    const std::string folder = filesys::FolderOf(real);
    FFolder = filesys::OpenFile(folder, O_RDONLY | O_DIRECTORY);
    const TState folderLock = Lock(FFolder);
    // A folder the user may pass but not list still finds the file.
    if (FFolder < 0) FFolder = filesys::OpenFile(folder, O_PATH | O_DIRECTORY);
    // A second window in the same folder ends without opening the file.
    const TState fileLock = folderLock == TState::HeldElsewhere ? TState::Unavailable : LockFile();
    FState = Both(folderLock, fileLock);
}

TRegisterLock::~TRegisterLock() {
    filesys::CloseQuietly(FFile);
    filesys::CloseQuietly(FFolder);
}

void TRegisterLock::Renew() noexcept {
    if (FState != TState::HeldElsewhere && LockFile() == TState::Held) FState = TState::Held;
}

// Locks the regular file now under the name unless it is held already, releasing the old lock after.
// Opened only for reading: a read-only user locks too, and watching tools see no change.
TState TRegisterLock::LockFile() noexcept {
    int fd = filesys::Retrying(
        [&] { return ::openat(FFolder, FName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    struct stat named {};
    struct stat held {};
    TState state = TState::Unavailable;
    if (fd >= 0 && ::fstat(fd, &named) == 0 && S_ISREG(named.st_mode)) {
        const bool heldAlready = FFile >= 0 && ::fstat(FFile, &held) == 0 && SameFile(held, named);
        state = heldAlready ? TState::Held : Lock(fd);
        if (state == TState::Held && !heldAlready) std::swap(FFile, fd);
    }
    filesys::CloseQuietly(fd);
    return state;
}
