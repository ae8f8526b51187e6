// Opens /dev/null on each closed descriptor 0 to 2, so that no file opened later becomes standard
// output or error. Called first thing in main; false when one stays closed.
#pragma once

#include <fcntl.h>

#include <cerrno>

inline bool OpenClosedStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        // The lowest free descriptor is the one found closed.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd) return false;
    }
    return true;
}
