#include "KeptCopy.h"

#include "FileSys.h"
#include "TempFile.h"

#include <fcntl.h>
#include <cerrno>

using filesys::Sys;

namespace {

// Gives the file the name, unless a file has it already (EEXIST).
// link never replaces a file; where the file system has no links (FAT), a
// rename that may not replace one does the same.
int TakeName(const std::string& file, const std::string& name) {
    if (Sys().Link(file.c_str(), name.c_str()) == 0) return 0;
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    return Sys().RenameNoReplace(file.c_str(), name.c_str()) == 0 ? 0 : errno;
}

// The file takes the first name of the series that is free.
int TakeFreeName(const std::string& file, const std::string& first, std::string& made) {
    for (int number = 0;; ++number) {
        made = CopyNameInSeries(first, number);
        const int error = TakeName(file, made);
        if (error != EEXIST) return error;
    }
}

}  // namespace

std::string CopyNameInSeries(const std::string& first, int number) {
    return number == 0 ? first : first + "." + std::to_string(number);
}

int KeepWholeCopy(const std::string& source, const struct stat& original, const std::string& temporary,
                  const std::string& first, std::string& made) {
    made.clear();
    const int in = filesys::OpenFile(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return errno;
    TTempFile copy;
    int error = copy.Create(temporary, 0600);
    TChecksum unused;
    off_t copied = 0;
    if (error == 0) error = filesys::CopyBytes(in, copy.Fd(), -1, unused, copied);
    filesys::CloseQuietly(in);
    if (error == 0) error = TakeRightsOf(source, original, copy.Fd());
    if (error == 0) error = copy.SyncAndClose();
    if (error == 0) error = TakeFreeName(temporary, first, made);
    if (error != 0) {
        made.clear();
        return error;
    }
    // The copy is whole under its name; the temporary's name goes, and the
    // folder sync makes both changes durable.
    copy.Remove();
    error = filesys::SyncFolder(filesys::FolderOf(made));
    if (error != 0) {
        filesys::UnlinkQuietly(made);
        made.clear();
    }
    return error;
}

int KeepUnderFreeName(const std::string& path, const std::string& first, std::string& made) {
    if (const int error = TakeFreeName(path, first, made)) return error;
    filesys::UnlinkQuietly(path);
    return filesys::SyncFolder(filesys::FolderOf(made));
}
