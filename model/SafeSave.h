// The one writer of the goods file and its copies: the new content replaces the file in one step, or not at all.
//     TSafeSave save;
//     save.Bind(path);                         // the folder held from now on
//     save.Remember(identity);                 // the file as the load found it
//     int error = save.Begin(path, keepCopy);  // 0 or an errno
//     error = save.Write(data, size);          // the new content, in pieces
//     error = save.Commit();                   // or Abandon()
// Bind follows path's links once and holds the real folder open for every later open, copy and check.
// Begin refuses a file that is not regular or that its owner may not write, and keeps it as goods.txt.bak
// (.bak.1, ... .bak.19) when keepCopy is set or it changed from outside. The file is replaced only by an
// exact copy of its rights: the saver owns it (or is root), it has one link, and goods.txt.tmp takes its
// group, mode, ACL and attributes; Commit syncs that, checks for outside changes again, swaps it in
// (RENAME_EXCHANGE, else rename) and syncs the folder. Otherwise the file is rewritten in place under the
// journal inside it (Journal.h), checked for outside writes before each step that overwrites it; copies
// that the folder refuses are made in the cache folder.
// A failed step returns its errno. Until the replacement or the seal of the rewrite the file keeps its
// content, and no temporary, half copy or descriptor is left; after the seal, the next program that may
// write the file completes the rewrite. A failed folder sync after the replacement is still reported.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <optional>
#include <string>

#include "Checksum.h"
#include "Journal.h"
#include "TempFile.h"

// One state of a file: which it is, its size, its st_ctim (no tool can set it) and, when known, its checksum.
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
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    ~TSafeSave() { Abandon(), Unbind(); }
    // Holds the real folder of the file at path, once; 0 or the errno.
    int Bind(const std::string& path);
    // The bound file's path through the folder held; empty before Bind.
    const std::string& TargetPath() const noexcept { return FTargetPath; }
    // The file as it was last read.
    void Remember(const TFileIdentity& identity) { FKnown = identity; }
    // The checksum of the whole content that the load has read.
    void RememberChecksum(std::uint64_t checksum) noexcept;
    // Nothing is known of the file, nor where it is.
    void Unbind() noexcept;

    // Starts a save of the file at path; an open one is abandoned first.
    int Begin(const std::string& path, bool& keepCopy);
    int Write(const char* data, std::size_t size);
    // Puts the new content in place; the save is over either way.
    int Commit();
    // Ends the save without putting anything in place; nothing when none is open.
    void Abandon() noexcept;

private:
    int Probe(struct stat& target, bool& exists) const;
    bool ChangedFromOutside(TFileIdentity& found, const std::string& path) const;
    int KeepIfChanged(bool asked, const std::string& temporary);
    int KeepCopy(const std::string& temporary) const;
    int Replace();
    int KeepSwappedOut();
    int BeginInPlace(const struct stat& target);
    int CommitInPlace();
    int KeepIfTouched(off_t end);
    int Touched();
    void RememberWritten(std::optional<std::uint64_t> checksum) noexcept;

    int FFolder = -1;                     // the bound file's real folder
    std::string FTargetPath;              // the bound file, through FFolder
    std::optional<TFileIdentity> FKnown;  // the file as last read or written
    int FFd = -1;                         // where the new content is written
    TChecksum FWritten;
    TTempFile FTemp;
    // While the file itself is rewritten: the old length, the new content's start, the status after our last write.
    bool FInPlace = false;
    off_t FOldSize = 0;
    off_t FContentStart = 0;
    struct stat FOwnWrite {};
};
