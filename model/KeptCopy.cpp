#include "KeptCopy.h"

#include "FileSys.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

using filesys::CloseQuietly;
using filesys::Sys;
using filesys::UnlinkQuietly;

namespace {

int CopyBytes(int in, int out) {
    std::vector<char> block(filesys::kReadBlockSize);
    for (;;) {
        const ssize_t got = filesys::ReadSome(in, block.data(), block.size());
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int error = filesys::WriteAll(out, block.data(), static_cast<std::size_t>(got))) return error;
    }
}

// Writes the whole copy to the temporary and makes its bytes durable.
int WriteTemporary(int source, const std::string& temporary, mode_t mode) {
    if (Sys().Unlink(temporary.c_str()) != 0 && errno != ENOENT) return errno;
    const int out = filesys::OpenFile(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (out < 0) return errno;
    int error = CopyBytes(source, out);
    if (error == 0 && Sys().Fsync(out) != 0) error = errno;
    if (Sys().Close(out) != 0 && error == 0) error = errno;
    return error;
}

// Gives the temporary the name, unless a file has it already (EEXIST).
// link never replaces a file; where the file system has no links (FAT), a
// rename that may not replace one does the same.
int TakeName(const std::string& temporary, const std::string& name) {
    if (Sys().Link(temporary.c_str(), name.c_str()) == 0) return 0;
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    return Sys().RenameNoReplace(temporary.c_str(), name.c_str()) == 0 ? 0 : errno;
}

// The temporary takes the first name of the series that is free.
int TakeFreeName(const std::string& temporary, const std::string& first, std::string& made) {
    for (int number = 0;; ++number) {
        made = CopyNameInSeries(first, number);
        const int error = TakeName(temporary, made);
        if (error != EEXIST) return error;
    }
}

}  // namespace

std::string CopyNameInSeries(const std::string& first, int number) {
    return number == 0 ? first : first + "." + std::to_string(number);
}

int KeepWholeCopy(int source, const std::string& temporary, const std::string& first, mode_t mode, std::string& made) {
    made.clear();
    int error = WriteTemporary(source, temporary, mode);
    if (error == 0) error = TakeFreeName(temporary, first, made);
    if (error != 0) {
        made.clear();
        UnlinkQuietly(temporary);
        return error;
    }
    // The copy is whole under its name; the temporary's name goes, and the
    // folder sync makes both changes durable.
    UnlinkQuietly(temporary);
    error = filesys::SyncFolder(filesys::FolderOf(made));
    if (error != 0) {
        UnlinkQuietly(made);
        made.clear();
    }
    return error;
}
