#include "SafeSave.h"

#include "FileSys.h"
#include "UserFolders.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <tuple>

using filesys::Sys;

namespace {

// Why the file is not to be replaced (read-only for its owner: for root too).
int RefusalOf(const struct stat& info) {
    if (const int error = filesys::NotRegular(info)) return error;
    return (info.st_mode & S_IWUSR) == 0 ? EACCES : 0;
}

// How a folder refuses a new file, though its files may still be written.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// When the way round a refusing folder fails too, the refusal is reported, unless the cache
// folder failed for another reason than being out of reach.
int Told(int refusal, int error) { return error == ENOENT || FolderRefuses(error) ? refusal : error; }

// Whether a new file can be the file exactly: one that the saver owns, or root, with one link.
bool MayReplace(const struct stat& target) {
    const uid_t saver = geteuid();
    return (saver == 0 || saver == target.st_uid) && target.st_nlink == 1;
}

// Whether the temporary took the file's owner, group, mode and extended attributes exactly.
bool SameRights(const std::string& file, const struct stat& original, const std::string& temporary) {
    struct stat made {};
    if (Sys().Lstat(temporary.c_str(), &made) != 0) return false;
    return made.st_uid == original.st_uid && made.st_gid == original.st_gid &&
           (made.st_mode & 07777) == (original.st_mode & 07777) && AttributesOf(file) == AttributesOf(temporary);
}

// The checksum of the whole content of the file at path, if it can be read.
std::optional<std::uint64_t> ChecksumOf(const std::string& path) {
    const int fd = filesys::OpenRegular(path, O_RDONLY | O_NOFOLLOW);
    TChecksum sum;
    const bool read = fd >= 0 && filesys::CopyBytes(fd, -1, -1, sum) == 0;
    filesys::CloseQuietly(fd);
    return read ? std::optional(sum.Value()) : std::nullopt;
}

}  // namespace

TFileIdentity TFileIdentity::Of(const struct stat& info) noexcept {
    return TFileIdentity{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, std::nullopt};
}

bool TFileIdentity::SameStatus(const TFileIdentity& other) const noexcept {
    const auto status = [](const TFileIdentity& file) {
        return std::tie(file.FExists, file.FDevice, file.FInode, file.FSize, file.FModified.tv_sec,
                        file.FModified.tv_nsec, file.FChanged.tv_sec, file.FChanged.tv_nsec);
    };
    return status(*this) == status(other);
}

void TSafeSave::RememberChecksum(std::uint64_t checksum) noexcept {
    if (FKnown && FKnown->FExists) FKnown->FChecksum = checksum;
}

int TSafeSave::Begin(const std::string& path, bool& keepCopy) {
    Abandon();
    if (const int error = Bind(path)) return error;
    struct stat target {};
    bool exists = false;
    if (const int error = Probe(target, exists)) return error;
    if (const int error = KeepIfChanged(keepCopy, FTargetPath + ".tmp")) return error;
    keepCopy = false;
    FWritten = TChecksum();
    if (exists && !MayReplace(target)) return BeginInPlace(target);
    if (const int error = FTemp.Create(FTargetPath + ".tmp", exists ? 0600 : 0666)) {
        if (!exists || !FolderRefuses(error)) return error;
        const int inPlace = BeginInPlace(target);
        return inPlace == 0 ? 0 : Told(error, inPlace);
    }
    const int error = exists ? TakeRightsOf(FTargetPath, target, FTemp.Fd()) : 0;
    if (error != 0 || (exists && !SameRights(FTargetPath, target, FTemp.Path()))) {
        FTemp.Remove();
        return error != 0 ? error : BeginInPlace(target);
    }
    FFd = FTemp.Fd();
    return 0;
}

// The real folder is opened once, its links followed then; its /proc name reaches it from then on.
int TSafeSave::Bind(const std::string& path) {
    if (FFolder >= 0) return 0;
    if (path.empty()) return ENOENT;
    std::string target = path;
    if (const int error = filesys::ResolveLinks(target)) return error;
    FFolder = filesys::OpenFile(filesys::FolderOf(target), O_PATH | O_DIRECTORY);
    // A folder removed already (the current one can be) holds no register.
    struct stat info {};
    const int error = FFolder < 0 ? errno : Sys().Fstat(FFolder, &info) != 0 ? errno : info.st_nlink == 0 ? ENOENT : 0;
    if (error != 0) return Unbind(), error;
    const std::size_t slash = target.rfind('/');
    FTargetPath =
        "/proc/self/fd/" + std::to_string(FFolder) + "/" + target.substr(slash == std::string::npos ? 0 : slash + 1);
    return 0;
}

void TSafeSave::Unbind() noexcept {
    FKnown.reset();
    FTargetPath.clear();
    filesys::CloseQuietly(FFolder);
    FFolder = -1;
}

// Whether the file may be replaced, opened for writing though nothing is written; its kind is
// tested first, as the open could block on a FIFO. A missing file is no error.
int TSafeSave::Probe(struct stat& target, bool& exists) const {
    exists = false;
    struct stat seen {};
    if (Sys().Lstat(FTargetPath.c_str(), &seen) != 0) return errno == ENOENT ? 0 : errno;
    if (const int refusal = RefusalOf(seen)) return refusal;
    const int fd = filesys::OpenRegular(FTargetPath, O_WRONLY | O_NOFOLLOW, &target);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    filesys::CloseQuietly(fd);
    exists = RefusalOf(target) == 0;
    return exists ? 0 : EACCES;
}

// Whether the file at path holds another content than the load or save last saw; read only
// when its status changed, and found takes the checksum.
bool TSafeSave::ChangedFromOutside(TFileIdentity& found, const std::string& path) const {
    if (FKnown->SameStatus(found)) {
        found = *FKnown;
        return false;
    }
    if (!found.FExists || !FKnown->FExists || found.FSize != FKnown->FSize || !FKnown->FChecksum) return true;
    found.FChecksum = ChecksumOf(path);
    return found.FChecksum != FKnown->FChecksum;
}

// Keeps the file aside when asked or when another program changed it since we read or wrote it.
int TSafeSave::KeepIfChanged(bool asked, const std::string& temporary) {
    struct stat info {};
    const bool exists = Sys().Lstat(FTargetPath.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return errno;
    TFileIdentity found = exists ? TFileIdentity::Of(info) : TFileIdentity::Absent();
    if (FKnown && ChangedFromOutside(found, FTargetPath)) asked = true;
    if (asked && exists) {
        if (const int error = KeepCopy(temporary)) return error;
    }
    if (FKnown) FKnown = found;
    return 0;
}

// Keeps the file as the first free goods.txt.bak, .bak.1, ..., in the cache folder when the
// file's folder refuses new files.
int TSafeSave::KeepCopy(const std::string& temporary) const {
    const int error = KeepWholeCopy(FTargetPath, temporary, FTargetPath + ".bak");
    if (!FolderRefuses(error)) return error;
    std::string name;
    if (const int failure = user_folders::MakeCacheFileOf(FTargetPath, ".bak", name)) return Told(error, failure);
    return KeepWholeCopy(FTargetPath, name + ".tmp", name);
}

int TSafeSave::Write(const char* data, std::size_t size) {
    FWritten.Add(data, size);
    const int error = filesys::WriteAll(FFd, data, size);
    return error == 0 && FInPlace ? Touched() : error;
}

int TSafeSave::Commit() {
    if (FInPlace) return CommitInPlace();
    FFd = -1;
    int error = FTemp.SyncAndClose();
    // Another program saving the same file may have put its own there.
    if (error == 0 && !FTemp.IsOurs()) error = EBUSY;
    if (error == 0) error = KeepIfChanged(false, FTargetPath + ".copy.tmp");
    if (error == 0) error = Replace();
    if (error != 0) {
        FTemp.Remove();
        return error;
    }
    FTemp.Release();
    RememberWritten(FWritten.Value());
    // The new content is in place, but the rename may not survive a crash.
    return filesys::SyncFolder(filesys::FolderOf(FTargetPath));
}

// The temporary takes the file's place, swapped where the file system can so that no change made meanwhile is lost.
int TSafeSave::Replace() {
    if (Sys().RenameExchange(FTemp.Path().c_str(), FTargetPath.c_str()) == 0) return KeepSwappedOut();
    if (errno != EINVAL && errno != ENOENT && errno != ENOSYS) return errno;
    return Sys().Rename(FTemp.Path().c_str(), FTargetPath.c_str()) == 0 ? 0 : errno;
}

// The file swapped out, now under the temporary's name, is removed unless another program
// changed it; the exchange changed its st_ctim, so that is not compared.
int TSafeSave::KeepSwappedOut() {
    struct stat info {};
    if (Sys().Lstat(FTemp.Path().c_str(), &info) != 0) return 0;
    TFileIdentity found = TFileIdentity::Of(info);
    if (FKnown) found.FChanged = FKnown->FChanged;
    if (FKnown && ChangedFromOutside(found, FTemp.Path())) return KeepUnderFreeName(FTemp.Path(), FTargetPath + ".bak");
    filesys::UnlinkQuietly(FTemp.Path());
    return 0;
}

// A rewrite in place not yet sealed is cut back to the old content.
void TSafeSave::Abandon() noexcept {
    if (FInPlace) {
        const std::optional<std::uint64_t> old = FKnown ? FKnown->FChecksum : std::nullopt;
        journal::Cut(FFd, FOldSize);
        RememberWritten(old);
        filesys::CloseQuietly(FFd);
        FInPlace = false;
    }
    FFd = -1;
    FTemp.Remove();
}

// Opens the file itself to write the new content after the old one, behind the journal's
// start; a sealed rewrite that an earlier save left is completed first.
int TSafeSave::BeginInPlace(const struct stat& target) {
    struct stat opened {};
    const int fd = filesys::OpenRegular(FTargetPath, O_RDWR | O_NOFOLLOW, &opened);
    if (fd < 0) return errno;
    // A file replaced since the probe is another program's now.
    int error = opened.st_dev == target.st_dev && opened.st_ino == target.st_ino ? journal::Recover(fd) : EBUSY;
    if (error == 0 && Sys().Fstat(fd, &opened) != 0) error = errno;
    if (error == 0) error = journal::Open(fd, opened.st_size);
    const off_t start = error == 0 ? Sys().Lseek(fd, 0, SEEK_CUR) : -1;
    if (error == 0 && (start < 0 || Sys().Fstat(fd, &FOwnWrite) != 0)) error = errno;
    if (error != 0) {
        if (error != EBUSY) journal::Cut(fd, opened.st_size);
        filesys::CloseQuietly(fd);
        return error;
    }
    FFd = fd;
    FInPlace = true;
    FOldSize = opened.st_size;
    FContentStart = start;
    return 0;
}

// Seals the rewrite, copies the new content to the front and cuts the file to it; before
// each step a file that another program wrote or made longer is kept as a copy first.
int TSafeSave::CommitInPlace() {
    journal::TBlock block{FContentStart, static_cast<off_t>(FWritten.Length()), FWritten.Value()};
    int error = KeepIfTouched(block.Start + block.Size);
    if (error == 0) error = journal::Seal(FFd, block);
    const off_t end = Sys().Lseek(FFd, 0, SEEK_CUR);  // just past the footer
    if (error != 0 || end < 0) {
        if (error == 0) error = errno;
        Abandon();
        return error;
    }
    FInPlace = false;
    error = Touched();
    if (error == 0) error = KeepIfTouched(end);
    if (error == 0) error = journal::CopyToFront(FFd, block);
    if (error == 0) error = Touched();
    if (error == 0) error = KeepIfTouched(end);
    if (error == 0) error = journal::Cut(FFd, block.Size);
    if (Sys().Close(FFd) != 0 && error == 0) error = errno;
    FFd = -1;
    if (error != 0) FKnown.reset();
    if (error == 0) RememberWritten(block.Sum);
    return error;
}

// Our own last write: its status tells the next check what it left.
int TSafeSave::Touched() { return Sys().Fstat(FFd, &FOwnWrite) == 0 ? 0 : errno; }

// Keeps the file as the next copy when another program wrote it or made it longer since our
// last write; the bytes it added past our end are then cut, so the footer stays last.
int TSafeSave::KeepIfTouched(off_t end) {
    struct stat now {};
    if (Sys().Fstat(FFd, &now) != 0) return errno;
    if (now.st_size == end && TFileIdentity::Of(FOwnWrite).SameStatus(TFileIdentity::Of(now))) return 0;
    if (const int error = KeepCopy(FTargetPath + ".tmp")) return error;
    if (const int error = now.st_size > end ? journal::Cut(FFd, end) : 0) return error;
    return Touched();
}

// The file holds what we know it holds; taken after the rename, which changed its st_ctim.
void TSafeSave::RememberWritten(std::optional<std::uint64_t> checksum) noexcept {
    struct stat info {};
    if (Sys().Lstat(FTargetPath.c_str(), &info) != 0) return FKnown.reset();
    FKnown = TFileIdentity::Of(info);
    if (checksum) RememberChecksum(*checksum);
}
