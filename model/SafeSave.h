// The one writer of the goods file and its copies: the new content replaces
// the file in one step, or not at all.
//
//     TSafeSave save;
//     save.Remember(identity, path);          // the file as the load found it
//     int error = save.Begin(path, keepCopy);  // 0 or an errno
//     error = save.Write(data, size);          // the new content, in pieces
//     error = save.Commit();                   // or Abandon()
//
// Begin binds the file that path first leads to (EACCES when it leads
// elsewhere later), refuses one that is not regular or that its owner may not
// write, keeps it as goods.txt.bak (.bak.1, ...) when keepCopy is set or its
// content changed from outside, and creates goods.txt.tmp with its rights.
// Commit syncs that, checks for outside changes again, swaps it with the file
// (RENAME_EXCHANGE, else rename; a file swapped out that was not the one
// known is kept too) and syncs the folder. A folder that refuses the
// temporary has the file rewritten in place under a journal (Journal.h) and
// its copies kept in the cache folder (filesys::CacheFileOf).
//
// When a step fails, its errno is returned, and:
// - until the replacement the file keeps its content; no temporary, half
//   copy or descriptor is left, and keepCopy stays set;
// - rewritten in place, the old content is back before the error returns;
//   a program that dies leaves the journal hot for the next load;
// - a temporary that another program put under our name stays its own;
// - a failed folder sync after the replacement is still reported.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <optional>
#include <string>

#include "Checksum.h"
#include "Journal.h"
#include "TempFile.h"

// One state of a file: which, its size, its times of change (st_ctim, which
// no tool can set, too) and, when known, its content's checksum.
struct TFileIdentity {
    bool FExists = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    off_t FSize = 0;
    timespec FModified{};
    timespec FChanged{};
    std::optional<std::uint64_t> FChecksum;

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

    // Starts a save of the file at path; an open one is abandoned first.
    int Begin(const std::string& path, bool& keepCopy);
    int Write(const char* data, std::size_t size);
    // Puts the new content in place; the save is over either way.
    int Commit();
    // Ends the save without putting anything in place; nothing when none is open.
    void Abandon() noexcept;

private:
    int Bind(const std::string& path);
    int Probe(struct stat& target, bool& exists) const;
    bool ChangedFromOutside(TFileIdentity& found, const std::string& path) const;
    int KeepIfChanged(bool asked, const std::string& temporary);
    int KeepCopy(const std::string& temporary) const;
    int Replace();
    int KeepSwappedOut();
    int BeginInPlace(const struct stat& target);
    int CommitInPlace();
    void RememberWritten(std::uint64_t checksum) noexcept;

    std::string FTargetPath;              // the bound file, its links followed
    std::optional<TFileIdentity> FKnown;  // the file as last read or written
    int FFd = -1;                         // where the new content goes
    TChecksum FWritten;
    TTempFile FTemp;
    TJournal FJournal;  // open while the file itself is rewritten
};
