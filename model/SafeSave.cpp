#include "SafeSave.h"

#include "CacheFolder.h"
#include "FileSys.h"
#include "KeptCopy.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

using filesys::CloseQuietly;
using filesys::FolderOf;
using filesys::OpenFile;
using filesys::Sys;

namespace {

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

// What is told when the way round a refusing folder fails too: the
// refusal, unless the cache folder failed otherwise than by being out of
// reach (a full disk there is told as such).
int Told(int refusal, int error) { return error == ENOENT || FolderRefuses(error) ? refusal : error; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The checksum of the whole content of the file at path; false when it
// cannot be read.
bool ChecksumOf(const std::string& path, std::uint64_t& checksum) {
    const int fd = OpenFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    TChecksum sum;
    off_t size = 0;
    const bool read = fd >= 0 && filesys::CopyBytes(fd, -1, -1, sum, size) == 0;
    CloseQuietly(fd);
    checksum = sum.Value();
    return read;
}

}  // namespace

TFileIdentity TFileIdentity::Of(const struct stat& info) noexcept {
    return TFileIdentity{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, false, 0};
}

bool TFileIdentity::SameStatus(const TFileIdentity& other) const noexcept {
    if (FExists != other.FExists) return false;
    if (!FExists) return true;
    return FDevice == other.FDevice && FInode == other.FInode && FSize == other.FSize &&
           SameTime(FModified, other.FModified) && SameTime(FChanged, other.FChanged);
}

void TSafeSave::RememberChecksum(std::uint64_t checksum) noexcept {
    if (!FKnown || !FKnown->FExists) return;
    FKnown->FChecksum = checksum;
    FKnown->FChecksumKnown = true;
}

int TSafeSave::Begin(const std::string& path, bool& keepCopy) {
    Abandon();
    if (path.empty()) return ENOENT;
    if (const int error = Bind(path)) return error;
    // A journal that a rewrite in place has left: the file is put back first.
    if (const int error = journal::Recover(FTargetPath)) return error;

    struct stat target {};
    bool exists = false;
    if (const int error = ProbeTarget(target, exists)) return error;
    TFileIdentity found = exists ? TFileIdentity::Of(target) : TFileIdentity::Absent();
    // Another program has changed the file since we read or wrote it: what
    // it holds now is kept aside before it is replaced.
    if (FKnown && ChangedFromOutside(found, FTargetPath)) keepCopy = true;
    if (keepCopy) {
        if (exists) {
            if (const int error = KeepCopy(FTargetPath, target, FTargetPath + ".tmp")) return error;
        }
        keepCopy = false;
    }
    // Kept aside or as we left it: the file as it is now is safe.
    if (FKnown) FKnown = found;

    FWritten = TChecksum();
    if (const int error = FTemp.Create(FTargetPath + ".tmp", exists ? 0600 : 0666)) {
        if (exists && FolderRefuses(error)) {
            const int inPlace = BeginInPlace(target);
            return inPlace == 0 ? 0 : Told(error, inPlace);
        }
        return error;
    }
    if (exists) {
        if (const int error = TakeRightsOf(FTargetPath, target, FTemp.Fd())) {
            FTemp.Remove();
            return error;
        }
    }
    FFd = FTemp.Fd();
    return 0;
}

// The file that path leads to must be the one found first.
int TSafeSave::Bind(const std::string& path) {
    std::string target = path;
    if (const int error = filesys::ResolveLinks(target)) return error;
    if (FTargetPath.empty()) FTargetPath = target;
    return target == FTargetPath ? 0 : EACCES;
}

// Whether the file may be replaced: it must be a regular file that its
// owner may write and that we may open for writing, though it is not opened
// to write anything. Returns 0 or the errno; a missing file is no error.
int TSafeSave::ProbeTarget(struct stat& target, bool& exists) const {
    exists = false;
    struct stat seen {};
    if (Sys().Lstat(FTargetPath.c_str(), &seen) != 0) return errno == ENOENT ? 0 : errno;
    if (const int refusal = RefusalOf(seen)) return refusal;
    const int fd = OpenFile(FTargetPath, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    const int result = Sys().Fstat(fd, &target) != 0 ? errno : RefusalOf(target);
    CloseQuietly(fd);
    exists = result == 0;
    return result;
}

// Whether the file found at path holds another content than the one known.
// Only when its status has changed is its content read; found then takes
// the checksum.
bool TSafeSave::ChangedFromOutside(TFileIdentity& found, const std::string& path) const {
    if (FKnown->SameStatus(found)) {
        found = *FKnown;
        return false;
    }
    if (!found.FExists || !FKnown->FExists || found.FSize != FKnown->FSize || !FKnown->FChecksumKnown) return true;
    found.FChecksumKnown = ChecksumOf(path, found.FChecksum);
    return !found.FChecksumKnown || found.FChecksum != FKnown->FChecksum;
}

// Copies the file to the first free name of goods.txt.bak, goods.txt.bak.1,
// ..., through the temporary; in a folder that refuses new files, to the
// cache folder, where it stays. Returns 0 or the errno.
int TSafeSave::KeepCopy(const std::string& path, const struct stat& target, const std::string& temporary) const {
    std::string made;
    const int error = KeepWholeCopy(path, target, temporary, FTargetPath + ".bak", made);
    std::string folder;
    if (!FolderRefuses(error)) return error;
    if (const int failure = cache_folder::Make(folder)) return Told(error, failure);
    const std::string name = folder + "/" + cache_folder::NameOf(FTargetPath) + ".bak";
    return KeepWholeCopy(path, target, name + ".tmp", name, made);
}

int TSafeSave::Write(const char* data, std::size_t size) {
    FWritten.Add(data, size);
    FTouched = FInPlace;
    return filesys::WriteAll(FFd, data, size);
}

int TSafeSave::Commit() { return FInPlace ? CommitInPlace() : CommitReplacing(); }

int TSafeSave::CommitReplacing() {
    FFd = -1;
    int error = FTemp.SyncAndClose();
    // The name is fixed, so another program saving the same file at the
    // same time could have put its own file there.
    if (error == 0 && !FTemp.IsOurs()) error = EBUSY;
    if (error == 0) error = KeepIfChanged(FTargetPath + ".copy.tmp");
    if (error == 0) error = Replace();
    if (error != 0) {
        FTemp.Remove();
        return error;
    }
    FTemp.Release();
    // The rename changed the file's st_ctim: its identity is taken after it.
    struct stat written {};
    if (Sys().Lstat(FTargetPath.c_str(), &written) == 0) {
        FKnown = TFileIdentity::Of(written);
        RememberChecksum(FWritten.Value());
    } else {
        FKnown.reset();
    }
    // The new content is in place; a failure here means that the rename
    // itself may not survive a crash, and is reported as such.
    return filesys::SyncFolder(FolderOf(FTargetPath));
}

// The test of Begin once more, just before the file is replaced.
int TSafeSave::KeepIfChanged(const std::string& temporary) {
    if (!FKnown) return 0;
    struct stat info {};
    const bool exists = Sys().Lstat(FTargetPath.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return errno;
    TFileIdentity found = exists ? TFileIdentity::Of(info) : TFileIdentity::Absent();
    if (!ChangedFromOutside(found, FTargetPath)) return 0;
    if (exists) {
        if (const int error = KeepCopy(FTargetPath, info, temporary)) return error;
    }
    FKnown = found;
    return 0;
}

// The temporary takes the file's place: swapped with it where the file
// system can, so that no change made meanwhile is lost.
int TSafeSave::Replace() {
    if (Sys().RenameExchange(FTemp.Path().c_str(), FTargetPath.c_str()) == 0) return KeepSwappedOut();
    if (errno != EINVAL && errno != ENOENT && errno != ENOSYS) return errno;
    return Sys().Rename(FTemp.Path().c_str(), FTargetPath.c_str()) == 0 ? 0 : errno;
}

// The file swapped out is under the temporary's name now: it goes, unless
// it is not the one known, which is kept as the next copy. The exchange has
// changed its st_ctim, which therefore tells nothing here.
int TSafeSave::KeepSwappedOut() {
    struct stat info {};
    if (Sys().Lstat(FTemp.Path().c_str(), &info) != 0) return 0;
    TFileIdentity found = TFileIdentity::Of(info);
    if (FKnown) found.FChanged = FKnown->FChanged;
    if (!FKnown || !ChangedFromOutside(found, FTemp.Path())) {
        filesys::UnlinkQuietly(FTemp.Path());
        return 0;
    }
    std::string made;
    return KeepUnderFreeName(FTemp.Path(), FTargetPath + ".bak", made);
}

void TSafeSave::Abandon() noexcept {
    if (FFd < 0) return;
    if (FInPlace) return AbandonInPlace();
    FFd = -1;
    FTemp.Remove();
}

// ---- rewriting in place, when the folder refuses the temporary --------------------

// Keeps the file's whole content in the journal, then leaves the file open
// for the new content. Nothing of the file is touched here; on failure
// neither the descriptor nor the journal is left.
int TSafeSave::BeginInPlace(const struct stat& target) {
    const int fd = OpenFile(FTargetPath, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat opened {};
    int error = Sys().Fstat(fd, &opened) == 0 ? 0 : errno;
    // Replaced since the probe: its journal would be another file's.
    if (error == 0 && (opened.st_dev != target.st_dev || opened.st_ino != target.st_ino)) error = EBUSY;
    if (error == 0) error = FJournal.Begin(fd, FTargetPath);
    if (error != 0) {
        CloseQuietly(fd);
        return error;
    }
    FFd = fd;
    FInPlace = true;
    FTouched = false;
    return 0;
}

// Cuts the file to the new content and makes it durable; only then does
// the journal go. A failure puts the old content back.
int TSafeSave::CommitInPlace() {
    const off_t size = Sys().Lseek(FFd, 0, SEEK_CUR);
    int error = size < 0 ? errno : 0;
    FTouched = true;
    if (error == 0 && filesys::Retrying([&] { return Sys().Ftruncate(FFd, size); }) != 0) error = errno;
    if (error == 0 && Sys().Fsync(FFd) != 0) error = errno;
    if (error != 0) {
        AbandonInPlace();
        return error;
    }
    FJournal.End();
    RememberOpenFile(FWritten.Value());
    if (Sys().Close(FFd) != 0) error = errno;
    FFd = -1;
    FInPlace = false;
    return error;
}

// Before anything was written the file is as it was, and the journal goes;
// after that the old content is put back from it.
void TSafeSave::AbandonInPlace() noexcept {
    if (FTouched) {
        FJournal.RollBack(FFd);
    } else {
        FJournal.End();
    }
    RememberOpenFile(FJournal.Checksum());
    CloseQuietly(FFd);
    FFd = -1;
    FInPlace = false;
}

// The file rewritten in place holds what we know it holds: the new content,
// or the old one put back.
void TSafeSave::RememberOpenFile(std::uint64_t checksum) noexcept {
    struct stat info {};
    if (Sys().Fstat(FFd, &info) == 0) {
        FKnown = TFileIdentity::Of(info);
        RememberChecksum(checksum);
    } else {
        FKnown.reset();
    }
}
