// The one writer of the goods file and of its copies: a save that replaces
// the file in one step, or not at all.
//
// How to call it:
//
//     TSafeSave save;
//     save.Remember(identity, path);           // the file as the load found it, if it did
//     bool keepCopy = ...;                     // keep the file aside first?
//     int error = save.Begin(path, keepCopy);  // 0 or an errno
//     error = save.Write(data, size);          // the new content, in pieces
//     error = save.Commit();                   // 0 or an errno
//
// The file is the one that path leads to, its links followed (only those
// of the user or of root: filesys::ResolveLinks), as the load or else the
// first save found it: when path leads elsewhere later, Begin refuses with
// EACCES and writes nothing anywhere. Begin makes sure that the file may be
// replaced (a regular file whose owner may write it, and that we may open
// for writing), keeps a copy of it when asked (goods.txt.bak, then
// goods.txt.bak.1, ...: an existing file is never overwritten, and the copy
// is whole before its name appears; keepCopy is cleared once the copy is
// made), and creates the new content's temporary beside it with the old
// file's owner, group, mode, ACL and extended attributes (TakeRightsOf).
// Commit syncs the temporary and swaps it with the file in one step
// (rename, or renameat2's exchange where the file system has it), then
// syncs the folder. Abandon, or the destructor, removes the temporary.
//
// The save remembers the file as it last read or wrote it: which file, its
// size, its times of change (st_ctim too, which no tool can set) and a
// checksum of its content. A file found otherwise whose content is another
// (changed from outside, appeared or gone) is kept aside as if keepCopy
// were set; one whose status alone changed (a touch) is not. The test is
// made at Begin and again just before the file is replaced; a file that the
// exchange swapped out and that is not the one known is kept as the next
// copy. Without a remembered file nothing is compared.
//
// A folder that refuses the temporary (no write permission, a read-only
// mount) while the file itself is writable: the file is rewritten in place
// under a rollback journal in the user's cache folder (Journal.h), written
// and synced before the file is touched. A copy to keep aside that such a
// folder refuses is kept in the cache folder (CacheFolder.h) as NAME.bak,
// NAME.bak.1, ..., and stays.
//
// What it guarantees when anything fails:
// - Until Commit's rename the file keeps its previous content, whatever
//   failed: the temporary is removed again and the descriptor closed.
// - Rewritten in place, a write, truncate or sync that fails puts the old
//   content back, byte for byte, before the error is returned; a program
//   that dies leaves the journal hot, and the next load puts it back.
// - A failure of Begin leaves nothing beside the file: no temporary, and no
//   half-made copy (keepCopy then stays set, so the next save tries again).
// - A failure after the rename (the folder sync) is still reported: the new
//   content is in place, but the rename may not survive a crash.
// - A temporary that another program has put under the same name is never
//   renamed over the file nor removed.
// - The error returned is the one that happened: a full cache disk is
//   ENOSPC, not a refusal.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <cstdint>
#include <optional>
#include <string>

#include "Checksum.h"
#include "Journal.h"
#include "TempFile.h"

// What tells one state of a file from another: which file it is (device and
// inode), its size, its times of change and, when known, a checksum of its
// content. A missing file has an identity too: absent.
struct TFileIdentity {
    bool FExists = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    off_t FSize = 0;
    timespec FModified{};
    timespec FChanged{};
    bool FChecksumKnown = false;
    std::uint64_t FChecksum = 0;

    static TFileIdentity Absent() noexcept { return {}; }
    static TFileIdentity Of(const struct stat& info) noexcept;
    // Nothing has happened to the file: the same one, with the same status.
    bool SameStatus(const TFileIdentity& other) const noexcept;
};

class TSafeSave {
public:
    TSafeSave() = default;
    ~TSafeSave() { Abandon(); }
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    // The file as it was last read, found at path (its links followed).
    void Remember(const TFileIdentity& identity, const std::string& path) {
        FKnown = identity;
        FTargetPath = path;
    }
    // The checksum of the whole content that the load has read.
    void RememberChecksum(std::uint64_t checksum) noexcept;
    // Nothing is known of the file, nor where it is.
    void Forget() noexcept {
        FKnown.reset();
        FTargetPath.clear();
    }

    // Starts a save of the file at path (an open save is abandoned first).
    // Returns 0 or the errno of the step that failed.
    int Begin(const std::string& path, bool& keepCopy);
    // Writes the next piece of the new content; 0 or the errno.
    int Write(const char* data, std::size_t size);
    bool IsOpen() const noexcept { return FFd >= 0; }
    // Puts the new content in place. Returns 0 or an errno; the save is
    // over either way.
    int Commit();
    // Ends the save without putting anything in place. Nothing to do when
    // none is open.
    void Abandon() noexcept;

private:
    int Bind(const std::string& path);
    int ProbeTarget(struct stat& target, bool& exists) const;
    bool ChangedFromOutside(TFileIdentity& found, const std::string& path) const;
    int KeepIfChanged(const std::string& temporary);
    int KeepCopy(const std::string& path, const struct stat& target, const std::string& temporary) const;
    int KeepCopyInCache(const std::string& path, const struct stat& target) const;
    int CommitReplacing();
    int Replace();
    int KeepSwappedOut();

    int BeginInPlace(const struct stat& target);
    int CommitInPlace();
    void AbandonInPlace() noexcept;
    void RememberOpenFile(std::uint64_t checksum) noexcept;

    std::string FTargetPath;  // the bound file with its links followed
    int FFd = -1;             // where the new content goes
    TTempFile FTemp;
    TChecksum FWritten;
    std::optional<TFileIdentity> FKnown;  // the file as last read or written
    bool FInPlace = false;                // FFd is the file itself, rewritten in place
    TJournal FJournal;
};
