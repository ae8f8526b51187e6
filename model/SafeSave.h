// A save that replaces a file in one step, or not at all.
//
// How to call it:
//
//     TSafeSave save;
//     save.Remember(...);                      // the file as last read, if it was
//     bool keepCopy = ...;                     // keep the file aside first?
//     int error = save.Begin(path, keepCopy);  // 0 or an errno
//     ... write the new content with filesys::WriteAll(save.Descriptor(), ...)
//     error = save.Commit();                   // 0 or an errno
//
// Begin follows the path's symbolic links to the file finally meant (the
// save replaces the target and keeps the links), makes sure that this file
// may be replaced (a regular file whose owner may write it, and that we may
// open for writing), keeps a copy of it when asked (goods.txt.bak, then
// goods.txt.bak.1, ...: an existing file is never overwritten, and the copy
// is whole before its name appears; keepCopy is cleared once the copy is
// made), and creates the new content's temporary file beside it with the
// old file's permission bits (and owner, for root). Commit syncs the
// temporary, closes it and renames it over the file, then syncs the folder.
// Abandon, or the destructor, removes the temporary.
//
// The save remembers the file as it last read (Remember) or wrote it. When
// the file found by Begin is another one (changed from outside, appeared or
// gone), it is kept aside as if keepCopy were set. Without a remembered
// file nothing is compared.
//
// A folder that refuses the temporary (no write permission, a read-only
// mount) while the file itself is writable: the file is rewritten in place.
// A whole copy of it is first kept in the user's cache folder (see
// CacheFolder.h) and synced; Commit truncates the file to the new content,
// syncs it and only then removes that copy. Whatever goes wrong after the
// file was touched, the copy stays there. A copy to keep aside that such a
// folder refuses is kept in the cache folder too, as the register's name
// there with .bak, .bak.1, ..., and stays.
//
// What it guarantees when anything fails:
// - Until Commit's rename the file keeps its previous content, whatever
//   failed: the temporary is removed again and the descriptor closed.
// - A failure of Begin leaves nothing beside the file: no temporary, and no
//   half-made copy (keepCopy then stays set, so the next save tries again).
// - A failure after the rename (the folder sync) is still reported: the new
//   content is in place, but the rename may not survive a crash.
// - A temporary that another program has put under the same name is never
//   renamed over the file nor removed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <optional>
#include <string>

// What tells one state of a file from another: which file it is (device and
// inode), its size and the time of its last change of content. A missing
// file has an identity too: absent.
struct TFileIdentity {
    bool FExists = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    off_t FSize = 0;
    timespec FModified{};

    static TFileIdentity Absent() noexcept { return {}; }
    static TFileIdentity Of(const struct stat& info) noexcept;
    bool operator==(const TFileIdentity& other) const noexcept;
};

class TSafeSave {
public:
    TSafeSave() = default;
    ~TSafeSave() { Abandon(); }
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    // The file as it was last read, or that nothing is known of it.
    void Remember(const TFileIdentity& identity) noexcept { FKnown = identity; }
    void Forget() noexcept { FKnown.reset(); }

    // Starts a save of the file at path (an open save is abandoned first).
    // Returns 0 or the errno of the step that failed.
    int Begin(const std::string& path, bool& keepCopy);
    // The descriptor for the new content; -1 when none is open.
    int Descriptor() const noexcept { return FFd; }
    // Puts the new content in place. Returns 0 or an errno; the save is
    // over either way.
    int Commit();
    // Ends the save without putting anything in place. Nothing to do when
    // none is open.
    void Abandon() noexcept;

private:
    int ProbeTarget(struct stat& target, bool& exists) const;
    int KeepCopy(const struct stat& target) const;
    int KeepCopyInCache(int in, int refusal) const;
    int OpenTemporary(mode_t mode, int& fd);
    int SetUpTemporary(int fd, const struct stat& target, bool exists);
    bool TemporaryIsOurs() const;
    int CommitReplacing();

    int BeginInPlace(const struct stat& target);
    int CommitInPlace();
    void AbandonInPlace() noexcept;
    void RememberOpenFile() noexcept;

    std::string FTargetPath;  // the bound file with its links followed
    std::string FTempPath;
    int FFd = -1;
    dev_t FTempDevice = 0;
    ino_t FTempInode = 0;
    std::optional<TFileIdentity> FKnown;  // the file as last read or written
    bool FInPlace = false;                // FFd is the file itself, rewritten in place
    std::string FCacheCopy;               // the copy of the file kept meanwhile
};
