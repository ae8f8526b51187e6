// The one writer of the goods file and its copies: a save that replaces
// the file in one step, or not at all.
//
//     TSafeSave save;
//     save.Remember(identity, path);           // the file as the load found it, if it did
//     int error = save.Begin(path, keepCopy);  // 0 or an errno; keepCopy: keep the file aside first
//     error = save.Write(data, size);          // the new content, in pieces
//     error = save.Commit();                   // 0 or an errno; or Abandon()
//
// The file is the one that path leads to (filesys::ResolveLinks), as the
// load, or else the first save, found it; when path leads elsewhere later,
// Begin refuses with EACCES and writes nothing. Begin checks that the file
// may be replaced (a regular file that its owner may write and we may open
// for writing), keeps a copy when asked (KeptCopy.h; keepCopy is cleared
// once it is made) and creates goods.txt.tmp beside it with the old file's
// rights (TakeRightsOf). Commit syncs it, swaps it with the file (renameat2's
// exchange, or rename where the file system has none) and syncs the folder.
//
// The save remembers the file as last read or written (TFileIdentity). A
// file whose content is another (changed from outside, appeared, gone) is
// kept aside first as if keepCopy were set; a touch is not. The test is made
// at Begin and again just before the replacement, and a file that the
// exchange swapped out that is not the one known is kept as the next copy.
//
// A folder that refuses the temporary while the file is writable: the file
// is rewritten in place under a rollback journal (Journal.h). A copy to keep
// aside that such a folder refuses goes to the cache folder (CacheFolder.h)
// as NAME.bak, NAME.bak.1, ..., and stays.
//
// What it guarantees when anything fails:
// - Until the replacement the file keeps its previous content; the
//   temporary is removed and the descriptor closed.
// - Rewritten in place, a write, truncate or sync that fails puts the old
//   content back, byte for byte, before the error is returned; a program
//   that dies leaves the journal hot, and the next load puts it back.
// - A failure of Begin leaves nothing beside the file, no half-made copy
//   (keepCopy stays set, so the next save tries again).
// - A failure after the replacement (the folder sync) is still reported.
// - A temporary that another program has put under the same name is never
//   renamed over the file nor removed.
// - The errno returned is the one that happened (a full cache disk is
//   ENOSPC, not a refusal).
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

// One state of a file: which file (device and inode), its size, its times
// of change (st_ctim too, which no tool can set) and, when known, the
// checksum of its content. A missing file is absent.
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
    bool FTouched = false;                // and a byte of it may have changed
    TJournal FJournal;
};
