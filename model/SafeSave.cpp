#include "SafeSave.h"

#include "CacheFolder.h"
#include "FileSys.h"
#include "KeptCopy.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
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

// Why a file of this kind and mode is not to be replaced; 0 when it may be.
int RefusalOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    // A FIFO, a socket or a device is no register: opening one may block or
    // reach hardware, and it is refused before it is opened.
    if (!S_ISREG(info.st_mode)) return EACCES;
    // A file that its owner may not write is read-only for everyone: root,
    // whom the permission bits do not stop, leaves it alone too.
    if ((info.st_mode & S_IWUSR) == 0) return EACCES;
    return 0;
}

// The errors with which a folder refuses a new file in it, though the
// files in it may still be written.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

TFileIdentity TFileIdentity::Of(const struct stat& info) noexcept {
    return TFileIdentity{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool TFileIdentity::operator==(const TFileIdentity& other) const noexcept {
    if (FExists != other.FExists) return false;
    if (!FExists) return true;
    return FDevice == other.FDevice && FInode == other.FInode && FSize == other.FSize &&
           FModified.tv_sec == other.FModified.tv_sec && FModified.tv_nsec == other.FModified.tv_nsec;
}

int TSafeSave::Begin(const std::string& path, bool& keepCopy) {
    Abandon();
    if (path.empty()) return ENOENT;
    FTargetPath = path;
    if (const int error = ResolveLinks(FTargetPath)) return error;

    struct stat target {};
    bool exists = false;
    if (const int error = ProbeTarget(target, exists)) return error;
    const TFileIdentity found = exists ? TFileIdentity::Of(target) : TFileIdentity::Absent();
    // Another program has changed the file since we read or wrote it: what
    // it holds now is kept aside before it is replaced.
    if (FKnown && !(*FKnown == found)) keepCopy = true;
    if (keepCopy) {
        if (exists) {
            if (const int error = KeepCopy(target)) return error;
        }
        keepCopy = false;
    }
    // Kept aside or as we left it: the file as it is now is safe.
    if (FKnown) FKnown = found;

    const mode_t mode = exists ? (target.st_mode & 07777) : 0666;
    int fd = -1;
    if (const int error = OpenTemporary(mode, fd)) {
        if (exists && FolderRefuses(error) && BeginInPlace(target) == 0) return 0;
        return error;
    }
    return SetUpTemporary(fd, target, exists);
}

// Whether the file may be replaced: it must be a regular file that its
// owner may write and that we may open for writing, though it is not opened
// to write anything. Returns 0 or the errno; a missing file is no error.
int TSafeSave::ProbeTarget(struct stat& target, bool& exists) const {
    exists = false;
    struct stat seen {};
    if (Sys().Lstat(FTargetPath.c_str(), &seen) != 0) return errno == ENOENT ? 0 : errno;
    if (const int refusal = RefusalOf(seen)) return refusal;
    const int fd = OpenFile(FTargetPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    const int result = Sys().Fstat(fd, &target) != 0 ? errno : RefusalOf(target);
    CloseQuietly(fd);
    exists = result == 0;
    return result;
}

// Copies the file, byte for byte, to the first free name of goods.txt.bak,
// goods.txt.bak.1, ..., through the temporary's name. In a folder that
// refuses new files the copy goes to the cache folder instead, where it
// stays. Returns 0 or the errno.
int TSafeSave::KeepCopy(const struct stat& target) const {
    const int in = OpenFile(FTargetPath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return errno;
    std::string made;
    int error = KeepWholeCopy(in, FTargetPath + ".tmp", FTargetPath + ".bak", target.st_mode & 0777, made);
    if (FolderRefuses(error)) error = KeepCopyInCache(in, error);
    CloseQuietly(in);
    return error;
}

// The kept copy in the cache folder: the register's name there with .bak,
// .bak.1, ... Returns 0, or the folder's refusal when there is no cache
// folder, or the errno of the copy.
int TSafeSave::KeepCopyInCache(int in, int refusal) const {
    std::string folder;
    if (cache_folder::Make(folder) != 0) return refusal;
    if (Sys().Lseek(in, 0, SEEK_SET) != 0) return errno;
    const std::string name = folder + "/" + cache_folder::CopyNameOf(FTargetPath) + ".bak";
    std::string made;
    return KeepWholeCopy(in, name + ".tmp", name, 0600, made);
}

// Creates the temporary beside the file; a leftover of an earlier save goes.
int TSafeSave::OpenTemporary(mode_t mode, int& fd) {
    FTempPath = FTargetPath + ".tmp";
    if (Sys().Unlink(FTempPath.c_str()) != 0 && errno != ENOENT) return errno;
    fd = OpenFile(FTempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    return fd < 0 ? errno : 0;
}

int TSafeSave::SetUpTemporary(int fd, const struct stat& target, bool exists) {
    struct stat created {};
    int error = Sys().Fstat(fd, &created) == 0 ? 0 : errno;
    if (error == 0 && exists) {
        // The umask may have taken bits away; the new file gets the old
        // one's bits, and its owner when we may give it.
        if (geteuid() == 0) Sys().Fchown(fd, target.st_uid, target.st_gid);
        if (Sys().Fchmod(fd, target.st_mode & 07777) != 0) error = errno;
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
    return Sys().Lstat(FTempPath.c_str(), &info) == 0 && info.st_dev == FTempDevice && info.st_ino == FTempInode;
}

int TSafeSave::Commit() { return FInPlace ? CommitInPlace() : CommitReplacing(); }

int TSafeSave::CommitReplacing() {
    const int fd = FFd;
    FFd = -1;
    int error = Sys().Fsync(fd) == 0 ? 0 : errno;
    struct stat written {};
    const bool identified = error == 0 && Sys().Fstat(fd, &written) == 0;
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
    // Renaming changes neither the file nor its time of change.
    if (identified) {
        FKnown = TFileIdentity::Of(written);
    } else {
        FKnown.reset();
    }
    // The new content is in place; a failure here means that the rename
    // itself may not survive a crash, and is reported as such.
    return filesys::SyncFolder(FolderOf(FTargetPath));
}

void TSafeSave::Abandon() noexcept {
    if (FFd < 0) return;
    if (FInPlace) return AbandonInPlace();
    CloseQuietly(FFd);
    FFd = -1;
    if (TemporaryIsOurs()) UnlinkQuietly(FTempPath);
}

// ---- rewriting in place, when the folder refuses the temporary --------------------

// Keeps a whole copy of the file in the cache folder, then opens the file
// itself for the new content. Nothing of the file is touched here; on
// failure neither the descriptor nor the copy is left.
int TSafeSave::BeginInPlace(const struct stat& target) {
    std::string folder;
    if (const int error = cache_folder::Make(folder)) return error;
    const int fd = OpenFile(FTargetPath, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat opened {};
    int error = Sys().Fstat(fd, &opened) == 0 ? 0 : errno;
    // Replaced since the probe: its copy would be another file's.
    if (error == 0 && (opened.st_dev != target.st_dev || opened.st_ino != target.st_ino)) error = EBUSY;
    const std::string name = folder + "/" + cache_folder::CopyNameOf(FTargetPath);
    if (error == 0) error = KeepWholeCopy(fd, name + ".tmp", name, 0600, FCacheCopy);
    if (error == 0 && Sys().Lseek(fd, 0, SEEK_SET) != 0) error = errno;
    if (error != 0) {
        CloseQuietly(fd);
        if (!FCacheCopy.empty()) UnlinkQuietly(FCacheCopy);
        FCacheCopy.clear();
        return error;
    }
    FFd = fd;
    FInPlace = true;
    return 0;
}

// Cuts the file to the new content and makes it durable; only then does
// the copy in the cache folder go. Any failure leaves the copy.
int TSafeSave::CommitInPlace() {
    const off_t size = Sys().Lseek(FFd, 0, SEEK_CUR);
    int error = size < 0 ? errno : 0;
    if (error == 0 && filesys::Retrying([&] { return Sys().Ftruncate(FFd, size); }) != 0) error = errno;
    if (error == 0 && Sys().Fsync(FFd) != 0) error = errno;
    RememberOpenFile();
    if (Sys().Close(FFd) != 0 && error == 0) error = errno;
    FFd = -1;
    FInPlace = false;
    if (error == 0) {
        UnlinkQuietly(FCacheCopy);
        filesys::SyncFolder(FolderOf(FCacheCopy));  // only tidying up: the copy is not needed
    }
    FCacheCopy.clear();
    return error;
}

// Before anything was written the file is as it was, and its copy goes;
// after that the file may be torn, and the copy stays.
void TSafeSave::AbandonInPlace() noexcept {
    const bool untouched = Sys().Lseek(FFd, 0, SEEK_CUR) == 0;
    RememberOpenFile();
    CloseQuietly(FFd);
    FFd = -1;
    FInPlace = false;
    if (untouched) UnlinkQuietly(FCacheCopy);
    FCacheCopy.clear();
}

// The file rewritten in place is ours, whatever it holds now: its copy is
// in the cache folder, and the next save need not keep it aside again.
void TSafeSave::RememberOpenFile() noexcept {
    struct stat info {};
    if (Sys().Fstat(FFd, &info) == 0) {
        FKnown = TFileIdentity::Of(info);
    } else {
        FKnown.reset();
    }
}
