#include "SafeSave.h"

#include "FileSys.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using filesys::CloseQuietly;
using filesys::FolderOf;
using filesys::OpenFile;
using filesys::Sys;
using filesys::UnlinkQuietly;

namespace {

// Follows symbolic links to the file that is finally meant. A missing last
// target is where a new file is to be made. Returns 0 or the errno.
int ResolveLinks(std::string& path) {
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (Sys().Lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = Sys().Readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
    }
    return ELOOP;
}

int CopyBytes(int in, int out) {
    std::vector<char> block(filesys::kReadBlockSize);
    for (;;) {
        const ssize_t got = filesys::ReadSome(in, block.data(), block.size());
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int error = filesys::WriteAll(out, block.data(), static_cast<std::size_t>(got))) return error;
    }
}

}  // namespace

int TSafeSave::Begin(const std::string& path, bool& keepCopy) {
    Abandon();
    if (path.empty()) return ENOENT;
    FTargetPath = path;
    if (const int error = ResolveLinks(FTargetPath)) return error;

    struct stat target {};
    bool exists = false;
    if (const int error = ProbeTarget(target, exists)) return error;
    if (keepCopy) {
        if (exists) {
            if (const int error = KeepCopy(target)) return error;
        }
        keepCopy = false;
    }
    return CreateTemporary(target, exists);
}

// Whether the file may be replaced: it must be a file that we may open for
// writing, though it is not opened to write anything. Returns 0 or the
// errno; a missing file is no error.
int TSafeSave::ProbeTarget(struct stat& target, bool& exists) const {
    exists = false;
    const int fd = OpenFile(FTargetPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    const int result = Sys().Fstat(fd, &target) != 0 ? errno : S_ISREG(target.st_mode) ? 0 : EACCES;
    CloseQuietly(fd);
    exists = result == 0;
    return result;
}

// Copies the file, byte for byte, to the first free name of goods.txt.bak,
// goods.txt.bak.1, ... and makes the copy durable. An existing file is
// never overwritten. Returns 0 or the errno.
int TSafeSave::KeepCopy(const struct stat& target) const {
    const int in = OpenFile(FTargetPath, O_RDONLY);
    if (in < 0) return errno;
    std::string copyPath;
    int out = -1;
    for (int number = 0; out < 0; ++number) {
        copyPath = CopyName(number);
        out = OpenFile(copyPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, target.st_mode & 0777);
        if (out < 0 && errno != EEXIST) {
            const int error = errno;
            CloseQuietly(in);
            return error;
        }
    }
    int error = CopyBytes(in, out);
    CloseQuietly(in);
    if (error == 0 && Sys().Fsync(out) != 0) error = errno;
    if (Sys().Close(out) != 0 && error == 0) error = errno;
    if (error == 0) error = filesys::SyncFolder(FolderOf(copyPath));
    if (error != 0) UnlinkQuietly(copyPath);
    return error;
}

// goods.txt.bak for the first copy, then goods.txt.bak.1, .bak.2, ...
std::string TSafeSave::CopyName(int number) const {
    std::string name = FTargetPath;
    name += ".bak";
    if (number > 0) {
        name += '.';
        name += std::to_string(number);
    }
    return name;
}

int TSafeSave::CreateTemporary(const struct stat& target, bool exists) {
    FTempPath = FTargetPath + ".tmp";
    if (Sys().Unlink(FTempPath.c_str()) != 0 && errno != ENOENT) return errno;
    const mode_t mode = exists ? (target.st_mode & 07777) : 0666;
    const int fd = OpenFile(FTempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0) return errno;
    struct stat created {};
    int error = Sys().Fstat(fd, &created) == 0 ? 0 : errno;
    if (error == 0 && exists) {
        // The umask may have taken bits away; the new file gets the old
        // one's bits, and its owner when we may give it.
        if (geteuid() == 0) Sys().Fchown(fd, target.st_uid, target.st_gid);
        if (Sys().Fchmod(fd, mode) != 0) error = errno;
    }
    if (error != 0) {
        CloseQuietly(fd);
        UnlinkQuietly(FTempPath);
        return error;
    }
    FTempDevice = created.st_dev;
    FTempInode = created.st_ino;
    FFd = fd;
    return 0;
}

// Whether the temporary name still names the file that this save created.
// The name is fixed, so another program saving the same file at the same
// time could have put its own file there.
bool TSafeSave::TemporaryIsOurs() const {
    struct stat info {};
    return Sys().Lstat(FTempPath.c_str(), &info) == 0 && info.st_dev == FTempDevice &&
           info.st_ino == FTempInode;
}

int TSafeSave::Commit() {
    const int fd = FFd;
    FFd = -1;
    int error = Sys().Fsync(fd) == 0 ? 0 : errno;
    if (error == 0) {
        if (Sys().Close(fd) != 0) error = errno;
    } else {
        CloseQuietly(fd);
    }
    if (error == 0 && !TemporaryIsOurs()) return EBUSY;
    if (error == 0 && Sys().Rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) error = errno;
    if (error != 0) {
        if (TemporaryIsOurs()) UnlinkQuietly(FTempPath);
        return error;
    }
    // The new content is in place; a failure here means that the rename
    // itself may not survive a crash, and is reported as such.
    return filesys::SyncFolder(FolderOf(FTargetPath));
}

void TSafeSave::Abandon() noexcept {
    if (FFd < 0) return;
    CloseQuietly(FFd);
    FFd = -1;
    if (TemporaryIsOurs()) UnlinkQuietly(FTempPath);
}
