#include "RegisterLock.h"

#include "FileSys.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

TRegisterLock::TRegisterLock() {
    // Each open is a description of its own: two locks conflict in one process.
    std::string real = "goods.txt";
    if (filesys::ResolveLinks(real) != 0) real = "goods.txt";
    FFolder = filesys::OpenFile(filesys::FolderOf(real), O_RDONLY | O_DIRECTORY);
    if (FFolder < 0) return;
    if (::flock(FFolder, LOCK_EX | LOCK_NB) == 0) {
        FState = TState::Held;
        return;
    }
    if (errno == EWOULDBLOCK) FState = TState::HeldElsewhere;
    filesys::CloseQuietly(FFolder);
    FFolder = -1;
}

TRegisterLock::~TRegisterLock() { filesys::CloseQuietly(FFolder); }
