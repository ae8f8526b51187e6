/*
 * Makes temporary files that remember the device and inode they were created with, and builds on
 * them to keep copies of a file under numbered names. A copy is written to the temporary, given
 * the source's rights, synced, and then linked or renamed to a free name, so an unfinished copy
 * never bears a final name. Functions that return int give 0 or an error number, and errno is read
 * before a later call can change it.
 */
#include "TempFile.h"

#include "Errors.h"
#include "FileSys.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

using filesys::Sys;

int TTempFile::Create(std::string path, mode_t mode) {
    // Remove comes first because it works on the old FPath, which the next line replaces.
    Remove();
    FPath = std::move(path);
    // A leftover at this name would make O_EXCL fail, so it is unlinked; ENOENT means there was
    // none.
    if (Sys().Unlink(FPath.c_str()) != 0 && errno != ENOENT) return errno;
    FFd = filesys::OpenFile(FPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (FFd < 0) return errno;
    struct stat made {};
    if (Sys().Fstat(FFd, &made) != 0) {
        const int error = errno;
        Release();
        filesys::UnlinkQuietly(FPath);  // made just now with O_EXCL: ours
        return error;
    }
    // Set once the identity can be recorded, since IsOurs compares against it.
    FNamed = true;
    FDevice = made.st_dev;
    FInode = made.st_ino;
    return 0;
}

// The first error is the one returned, and the close runs even after a failed sync. FNamed stays
// set, so Remove can still unlink the file.
int TTempFile::SyncAndClose() {
    int error = Sys().Fsync(FFd) == 0 ? 0 : errno;
    if (Sys().Close(FFd) != 0 && error == 0) error = errno;
    FFd = -1;
    return error;
}

// Lstat does not follow a link, so a symbolic link put at the name is compared by its own inode
// and does not match.
bool TTempFile::IsOurs() const {
    struct stat info {};
    return FNamed && Sys().Lstat(FPath.c_str(), &info) == 0 && info.st_dev == FDevice && info.st_ino == FInode;
}

void TTempFile::Release() noexcept {
    filesys::CloseQuietly(FFd);
    FFd = -1;
    FNamed = false;
}

void TTempFile::Remove() noexcept {
    // Asked before Release, which clears FNamed and would make the answer false.
    const bool ours = IsOurs();
    Release();
    if (ours) filesys::UnlinkQuietly(FPath);
}

TAttributes AttributesOf(const std::string& path) {
    // The names, each ended by a NUL; then the value of each.
    std::vector<char> names(static_cast<std::size_t>(std::max<ssize_t>(Sys().Llistxattr(path.c_str(), nullptr, 0), 0)));
    // The first call, with size 0, asks for the length and this one fetches the names. A failure
    // at either gives an empty map.
    const ssize_t listed = names.empty() ? 0 : Sys().Llistxattr(path.c_str(), names.data(), names.size());
    names.resize(static_cast<std::size_t>(std::max<ssize_t>(listed, 0)));
    TAttributes attributes;
    for (const char* name = names.data(); name < names.data() + names.size(); name += std::strlen(name) + 1) {
        std::string value(
            static_cast<std::size_t>(std::max<ssize_t>(Sys().Lgetxattr(path.c_str(), name, nullptr, 0), 0)), '\0');
        const ssize_t size = Sys().Lgetxattr(path.c_str(), name, value.data(), value.size());
        // The value is cut to the size read, in case it shrank between the two calls; one that
        // can't be read is left out.
        if (size >= 0) attributes[name] = value.substr(0, static_cast<std::size_t>(size));
    }
    return attributes;
}

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Copies every attribute; false when the ACL is not among them (others, such as trusted.*, can be spared).
// An ACL inherited from the folder's default is removed when the file had none.
bool CopyAttributes(const char* from, int to) {
    const TAttributes attributes = AttributesOf(from);
    // ENODATA means that the new file had inherited no ACL, which is as good as removing it.
    if (attributes.count(kAccessAcl) == 0 && Sys().Fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA) return false;
    bool aclKept = true;
    for (const auto& [name, value] : attributes) {
        const bool kept = Sys().Fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
        if (!kept && name == kAccessAcl) aclKept = false;
    }
    return aclKept;
}

std::string CopyName(const std::string& first, int number) {
    return number == 0 ? first : first + "." + std::to_string(number);
}

// Looks without reserving: the name may be taken before TakeFreeName gets to it, which then tries
// the next.
bool HasFreeName(const std::string& first) {
    struct stat info {};
    for (int number = 0; number < kMostCopies; ++number) {
        if (Sys().Lstat(CopyName(first, number).c_str(), &info) != 0) return true;
    }
    return false;
}

// Gives the file the first free name: link never replaces a file, nor, where there are no links, this rename.
int TakeFreeName(const std::string& file, const std::string& first, std::string& made) {
    for (int number = 0; number < kMostCopies; ++number) {
        made = CopyName(first, number);
        if (Sys().Link(file.c_str(), made.c_str()) == 0) return 0;
        if (errno == EPERM || errno == EOPNOTSUPP) {
            if (Sys().RenameNoReplace(file.c_str(), made.c_str()) == 0) return 0;
        }
        // This is the error of the rename where one was tried, else of the link. A taken name
        // leads to the next number, anything else ends the search.
        if (errno != EEXIST) return errno;
    }
    return kErrorTooManyCopies;
}

}  // namespace

int TakeRightsOf(const std::string& from, const struct stat& original, int to) {
    // Changing the owner clears the set-id bits: the mode comes after it.
    const uid_t owner = geteuid() == 0 ? original.st_uid : static_cast<uid_t>(-1);
    const bool groupKept = Sys().Fchown(to, owner, original.st_gid) == 0;
    // The mode first, then the ACL that holds the group bits' mask; another group gets no group bits.
    mode_t mode = original.st_mode & (groupKept ? 07777 : 07707);
    if (Sys().Fchmod(to, mode) != 0) return errno;
    if (CopyAttributes(from.c_str(), to)) return 0;
    // Without its ACL the file is closed to group and others: 0664 becomes 0600.
    return Sys().Fchmod(to, mode & ~mode_t{077}) == 0 ? 0 : errno;
}

int KeepWholeCopy(const std::string& source, const std::string& temporary, const std::string& first) {
    // Asked first to spare copying a whole file that could get no name.
    if (!HasFreeName(first)) return kErrorTooManyCopies;
    struct stat original {};
    const int in = filesys::OpenRegular(source, O_RDONLY | O_NOFOLLOW, &original);
    if (in < 0) return errno;
    TTempFile copy;
    TChecksum unused;
    // Mode 0600 keeps the content to the owner until TakeRightsOf sets the final mode.
    int error = copy.Create(temporary, 0600);
    if (error == 0) error = filesys::CopyBytes(in, copy.Fd(), -1, unused);
    filesys::CloseQuietly(in);
    if (error == 0) error = TakeRightsOf(source, original, copy.Fd());
    if (error == 0) error = copy.SyncAndClose();
    std::string made;
    if (error == 0) error = TakeFreeName(temporary, first, made);
    if (error != 0) return error;
    // After a link the file has two names and the temporary one goes here; after a rename nothing
    // of ours stands there. On the earlier returns the destructor does this.
    copy.Remove();
    error = filesys::SyncFolder(filesys::FolderOf(made));
    if (error != 0) filesys::UnlinkQuietly(made);
    return error;
}

int KeepUnderFreeName(const std::string& path, const std::string& first) {
    std::string made;
    if (const int error = TakeFreeName(path, first, made)) return error;
    // Drops the old name after a link; a rename has already moved it. A failed folder sync is
    // returned with the new name left in place, since it is now the file's name.
    filesys::UnlinkQuietly(path);
    return filesys::SyncFolder(filesys::FolderOf(made));
}
