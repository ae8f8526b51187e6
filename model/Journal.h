// The rollback journal of a goods file rewritten in place: before the
// first byte of the file is touched, its whole old content is in the cache
// folder as NAME.journal (CacheFolder.h), synced with the folder, after a
// line with its size and checksum and one with the file's absolute path.
// It is hot until the rewrite is durable (End). A failed rewrite is undone
// by RollBack; after a program that died, the next load's Recover puts the
// content back. A journal whose checksum fails was never whole, so the file
// was never touched: it goes.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

#include "TempFile.h"

class TJournal {
public:
    // Keeps the content of the file at path, open as fd (which is left at
    // its start). 0 or the errno; on failure no journal is left.
    int Begin(int fd, const std::string& path);
    // The old content back in the file, byte for byte, synced; then the
    // journal goes. 0 or the errno; on failure the journal stays hot.
    int RollBack(int fd);
    // The rewrite is durable: the journal goes.
    void End() noexcept;
    // The checksum of the old content.
    std::uint64_t Checksum() const noexcept { return FChecksum; }

private:
    TTempFile FFile;
    std::uint64_t FChecksum = 0;
    off_t FSize = 0;
    off_t FContentStart = 0;
};

namespace journal {

// A hot journal of the file at path (its links followed) is put back into
// the file and removed; one that is not whole is removed. 0 or the errno.
int Recover(const std::string& path);
// Whether Recover would put a journal back. Writes nothing.
bool IsHot(const std::string& path);

}  // namespace journal
