// A save that replaces a file in one step, or not at all.
//
// How to call it:
//
//     TSafeSave save;
//     bool keepCopy = ...;                     // keep the file aside first?
//     int error = save.Begin(path, keepCopy);  // 0 or an errno
//     ... write the new content with filesys::WriteAll(save.Descriptor(), ...)
//     error = save.Commit();                   // 0 or an errno
//
// Begin follows the path's symbolic links to the file finally meant (the
// save replaces the target and keeps the links), makes sure that this file
// may be replaced, keeps a copy of it when asked (goods.txt.bak, then
// goods.txt.bak.1, ...: an existing file is never overwritten; keepCopy is
// cleared once the copy is made), and creates the new content's temporary
// file beside it with the old file's permission bits (and owner, for root).
// Commit syncs the temporary, closes it and renames it over the file, then
// syncs the folder. Abandon, or the destructor, removes the temporary.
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

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class TSafeSave {
public:
    TSafeSave() = default;
    ~TSafeSave() { Abandon(); }
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    // Starts a save of the file at path (an open save is abandoned first).
    // Returns 0 or the errno of the step that failed.
    int Begin(const std::string& path, bool& keepCopy);
    // The temporary's descriptor, for the new content; -1 when none is open.
    int Descriptor() const noexcept { return FFd; }
    // Puts the new content in place. Returns 0 or an errno; the save is
    // over either way.
    int Commit();
    // Ends the save without touching the file. Nothing to do when none is open.
    void Abandon() noexcept;

private:
    int ProbeTarget(struct stat& target, bool& exists) const;
    int KeepCopy(const struct stat& target) const;
    std::string CopyName(int number) const;
    int CreateTemporary(const struct stat& target, bool exists);
    bool TemporaryIsOurs() const;

    std::string FTargetPath;  // the bound file with its links followed
    std::string FTempPath;
    int FFd = -1;
    dev_t FTempDevice = 0;
    ino_t FTempInode = 0;
};
