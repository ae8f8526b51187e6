// One window per register: two windows on one goods.txt would each rewrite it and undo the other's changes.
// Two flocks, on the real folder of the file and on the file itself: the folder's covers a file not made yet
// and two links to one file, the file's covers hard links and a folder that cannot be listed. The system
// drops both however the process ends, and neither needs a file of its own.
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

    // After a save: a save that replaced the file, or made the first one, made a new file, which is locked instead.
    void Renew() noexcept;

private:
    TState LockFile() noexcept;

    int FFolder = -1;   // the real folder: locked when it could be opened for reading, else only a handle
    int FFile = -1;     // the file, locked, once it exists
    std::string FName;  // the file's name in that folder
    TState FState = TState::Unavailable;
};
