#include "RegisterLock.h"

#include "FileSys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

TRegisterLock::TRegisterLock() {
    // The folder of the file that goods.txt leads to: two folders that link
    // one file are one register. Each open makes a description of its own,
    // so two locks conflict even within one process; O_CLOEXEC keeps the
    // lock from any child.
    std::string real = "goods.txt";
    if (filesys::ResolveLinks(real) != 0) real = "goods.txt";
    FFolder = ::open(filesys::FolderOf(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
