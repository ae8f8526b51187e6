#include "RegisterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

TRegisterLock::TRegisterLock() {
    // Each open makes a description of its own, so two locks conflict even
    // within one process; O_CLOEXEC keeps the lock from any child.
    FFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolder < 0) return;
    if (::flock(FFolder, LOCK_EX | LOCK_NB) == 0) {
        FState = TState::Held;
        return;
    }
    if (errno == EWOULDBLOCK) FState = TState::HeldElsewhere;
    ::close(FFolder);
    FFolder = -1;
}

TRegisterLock::~TRegisterLock() {
    if (FFolder >= 0) ::close(FFolder);
}
