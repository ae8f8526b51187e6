// The rollback journal of a goods file that is rewritten in place (its
// folder refuses new files): before the first byte of the file is touched,
// its whole old content is in the user's cache folder (CacheFolder.h), as
// NAME.journal, synced with the folder. Its first line names the old size
// and a checksum of the content, its second the file's absolute path; the
// content follows. The journal is hot until the rewrite is durable.
//
//     TJournal journal;
//     int error = journal.Begin(fd, path);  // fd: the file, open for reading and writing
//     ... rewrite the file through fd ...
//     journal.End();                        // once the rewrite is synced
//     // or, when the rewrite failed:
//     error = journal.RollBack(fd);         // the old content is back
//
// A journal left by a program that died is hot: Recover, at the next load,
// puts its content back into the file and removes it. A journal whose
// checksum fails was never whole, so the file was never touched: it goes.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

#include "TempFile.h"

class TJournal {
public:
    // Keeps the file's whole content, from its start, in the journal of
    // path; leaves fd at the file's start. 0 or the errno; on failure no
    // journal is left.
    int Begin(int fd, const std::string& path);
    // The old content back in the file: cut to its old size, written,
    // synced; then the journal goes. 0 or the errno; on failure the journal
    // stays hot for the next load.
    int RollBack(int fd);
    // The rewrite is durable: the journal goes.
    void End() noexcept;
    bool IsOpen() const noexcept { return FFile.IsOpen(); }
    // The checksum of the old content.
    std::uint64_t Checksum() const noexcept { return FChecksum; }

private:
    TTempFile FFile;
    std::uint64_t FChecksum = 0;
    off_t FSize = 0;
    off_t FContentStart = 0;
};

namespace journal {

// At a load: a hot journal of the file at path (its links followed) is put
// back into the file and removed; one that is not whole is removed. 0 when
// there is none or it is dealt with, or the errno.
int Recover(const std::string& path);

// Whether the file at path has a hot journal, which Recover would put back.
// Writes nothing.
bool IsHot(const std::string& path);

}  // namespace journal
