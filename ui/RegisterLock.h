// One window per register: two windows on one goods.txt would each rewrite
// it from their own collection and undo each other's changes.
//
// flock on the folder of the file that goods.txt leads to: two folders that
// link one file get one window; the system drops it however the process
// ends, and it needs no file, so it works in a folder the user may not write.
#pragma once

class TRegisterLock {
public:
    enum class TState {
        Held,           // this process holds the register
        HeldElsewhere,  // another process does
        Unavailable,    // the folder cannot be opened or does not lock
    };

    // Tries to lock the register of the current folder for the object's life.
    TRegisterLock();
    ~TRegisterLock();
    TRegisterLock(const TRegisterLock&) = delete;
    TRegisterLock& operator=(const TRegisterLock&) = delete;

    TState State() const noexcept { return FState; }

private:
    int FFolder = -1;
    TState FState = TState::Unavailable;
};
