// The rollback journal of a goods file rewritten in place: before the file is
// touched, its whole content is in the cache folder as NAME.journal, synced,
// after a line with its size and checksum and one with its absolute path.
// It is hot until the rewrite is durable. One that does not match its head
// was never whole, so the file was never touched: it goes.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

#include "Checksum.h"
#include "TempFile.h"

class TJournal {
public:
    // Keeps the content of the file at path, open as fd (left at its start).
    // 0 or the errno; on failure no journal is left.
    int Begin(int fd, const std::string& path);
    bool IsOpen() const noexcept { return FFile.Fd() >= 0; }
    // Puts the old content back into fd, byte for byte, synced; then the
    // journal goes. When that fails, it stays hot for the next load.
    void RollBack(int fd) noexcept;
    // The rewrite is durable: the journal goes.
    void End() noexcept;
    // The checksum of the old content.
    std::uint64_t Checksum() const noexcept { return FContent.Value(); }

private:
    TTempFile FFile;
    TChecksum FContent;
    off_t FContentStart = 0;
};

namespace journal {

// A hot journal of the file at path (its links followed) is put back into
// the file and removed; one that is not whole is removed. 0 or the errno.
int Recover(const std::string& path);
// Whether Recover would put a journal back. Writes nothing.
bool IsHot(const std::string& path);

}  // namespace journal
