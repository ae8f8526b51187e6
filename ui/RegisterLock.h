// One window per register: two windows on one goods.txt would each rewrite
// it from their own collection and undo each other's changes.
//
// Two flocks: one on the real folder of the file that goods.txt leads to,
// one on that file itself. The folder's lock covers a register whose file
// is not made yet and two folders whose goods.txt are links to one file;
// the file's lock covers hard links (one file under two folders) and a
// folder that may be passed but not listed, which cannot be opened for a
// lock. The system drops both however the process ends, and neither needs
// a file of its own, so they work in a folder the user may not write.
#pragma once

#include <string>

class TRegisterLock {
public:
    enum class TState {
        Held,           // this process holds the register
        HeldElsewhere,  // another process does
        Unavailable,    // neither the folder nor the file can be opened or locked
    };

    // Tries to lock the register of the current folder for the object's life.
    TRegisterLock();
    ~TRegisterLock();
    TRegisterLock(const TRegisterLock&) = delete;
    TRegisterLock& operator=(const TRegisterLock&) = delete;

    TState State() const noexcept { return FState; }

    // After a save: a save that replaced the file made a new one, which is
    // locked in place of the old; the first save of a new register makes
    // the file that is locked from then on.
    void Renew() noexcept;

private:
    TState LockFile() noexcept;

    int FFolder = -1;   // the real folder: locked when it could be opened for reading, else only a handle
    int FFile = -1;     // the file, locked, once it exists
    std::string FName;  // the file's name in that folder
    TState FState = TState::Unavailable;
};
