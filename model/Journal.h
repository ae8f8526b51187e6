// The journal of a goods file rewritten in place, kept in the file itself so that it never belongs to
// another file or outlives its content. A rewrite appends at the old content's end:
//     byte 26 | header | new content | footer
// The byte 26 ends the data for every reader; the header (a magic, the old length, its checksum) marks a rewrite under
// way. The footer, last, gives the new content's start, length and checksum and its own checksum: once it is synced the
// rewrite is sealed, the content is copied to the front and the file cut. The next program that may write the file
// completes a sealed rewrite whose content matches (Recover); a load that may write cuts one never sealed back to the
// old length (HeaderAt finds it). Other bytes after a byte 26 are an ordinary tail, never cut.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <optional>

namespace journal {

// Where a sealed rewrite's new content lies.
struct TBlock {
    off_t Start = 0;
    off_t Size = 0;
    std::uint64_t Sum = 0;
};

// Each step returns 0 or the errno. Open appends byte 26 and the header at the old content's end and leaves fd where
// the new content is to be written. Seal gives the content at block.Start its synced footer, first moving content that
// the copy to the front would overwrite. CopyToFront and Cut sync what they did.
int Open(int fd, off_t oldSize);
int Seal(int fd, TBlock& block);
int CopyToFront(int fd, const TBlock& block);
int Cut(int fd, off_t size);

// The sealed rewrite at the end of the file, when its footer is whole and, with checked, its content matches.
std::optional<TBlock> SealedBlock(int fd, bool checked);
// Whether the byte 26 at offset at is followed by a whole header.
bool HeaderAt(int fd, off_t at);
// Completes a sealed rewrite whose content matches. 0 or the errno.
int Recover(int fd);

}  // namespace journal
