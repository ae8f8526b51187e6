/*
 * Carries a rewrite through the stages that let it survive a kill, with the file itself as the
 * only state. Open, the writing of the content, Seal, CopyToFront and Cut must follow in this
 * order, since each of the last three syncs what the next relies on. Recover repeats the last two
 * for a block that SealedBlock accepts. Both paths need the content to start no earlier than its
 * own length, which Seal arranges and SealedBlock checks. The functions move the descriptor's
 * offset.
 */
#include "Journal.h"

#include "Checksum.h"
#include "FileSys.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using filesys::Sys;

namespace {

// The header and the footer are words: the first a magic, the last the checksum of the others.
constexpr std::uint64_t kHeaderMagic = 0x31575245524b415aU;  // "ZAKREWR1"
constexpr std::uint64_t kFooterMagic = 0x314c4145534b415aU;  // "ZAKSEAL1"
constexpr std::size_t kHeaderWords = 3;                      // magic, old length, checksum
constexpr std::size_t kFooterWords = 5;                      // magic, start, length, content checksum, checksum
constexpr off_t kFooterSize = 8 * kFooterWords;

// The last word is left out, as it holds the sum: a header's covers 16 of its 24 bytes.
std::uint64_t SumOf(const std::uint64_t* words, std::size_t count) {
    TChecksum sum;
    sum.Add(reinterpret_cast<const char*>(words), 8 * (count - 1));
    return sum.Value();
}

// The offset ends up just past the bytes written, which is how Open leaves fd ready for the
// content.
int WriteAt(int fd, off_t at, const void* data, std::size_t size) {
    if (Sys().Lseek(fd, at, SEEK_SET) < 0) return errno;
    return filesys::WriteAll(fd, static_cast<const char*>(data), size);
}

// Exactly size bytes at offset at; false when they cannot all be read.
bool ReadAt(int fd, off_t at, void* data, std::size_t size) {
    if (Sys().Lseek(fd, at, SEEK_SET) < 0) return false;
    auto* bytes = static_cast<char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = filesys::ReadSome(fd, bytes + done, size - done);
        // The end of the file counts as failure too, so a cut-off header or footer is never half
        // accepted.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Words read at offset at that begin with the magic and check.
template <std::size_t Count>
bool ReadWords(int fd, off_t at, std::uint64_t magic, std::uint64_t (&words)[Count]) {
    return ReadAt(fd, at, words, sizeof words) && words[0] == magic && words[Count - 1] == SumOf(words, Count);
}

// Copies size bytes within the file from before to after, from the start, never overwriting unread source.
int CopyWithin(int fd, off_t from, off_t to, off_t size) {
    std::vector<char> block(filesys::kReadBlockSize);
    for (off_t done = 0; done < size;) {
        const auto part = static_cast<std::size_t>(std::min<off_t>(size - done, static_cast<off_t>(block.size())));
        if (!ReadAt(fd, from + done, block.data(), part)) return errno != 0 ? errno : EIO;
        if (const int error = WriteAt(fd, to + done, block.data(), part)) return error;
        done += static_cast<off_t>(part);
    }
    return 0;
}

}  // namespace

namespace journal {

// For an old length of 100, byte 26 lies at 100, the header at 101 to 124, and the new content
// starts at 125.
int Open(int fd, off_t oldSize) {
    // One write: a kill leaves no byte 26 without its header.
    std::uint64_t header[kHeaderWords] = {kHeaderMagic, static_cast<std::uint64_t>(oldSize)};
    header[kHeaderWords - 1] = SumOf(header, kHeaderWords);
    char start[1 + sizeof header] = {26};
    std::memcpy(start + 1, header, sizeof header);
    return WriteAt(fd, oldSize, start, sizeof start);
}

int Seal(int fd, TBlock& block) {
    // Content longer than its start would be overwritten by its own copy to the front, and a kill
    // midway would leave no whole version. With start 125 and size 300 it moves to 425, so the
    // copy to 0..299 cannot touch it.
    if (block.Size > block.Start) {
        if (const int error = CopyWithin(fd, block.Start, block.Start + block.Size, block.Size)) return error;
        block.Start += block.Size;
    }
    std::uint64_t footer[kFooterWords] = {kFooterMagic, static_cast<std::uint64_t>(block.Start),
                                          static_cast<std::uint64_t>(block.Size), block.Sum};
    footer[kFooterWords - 1] = SumOf(footer, kFooterWords);
    if (const int error = WriteAt(fd, block.Start + block.Size, footer, sizeof footer)) return error;
    // One sync covers content and footer, which may reach the disk in either order; the content
    // checksum tells a footer that arrived first.
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

// The source and the footer stay intact, so an interrupted copy can simply be made again from the
// start.
int CopyToFront(int fd, const TBlock& block) {
    if (const int error = CopyWithin(fd, block.Start, 0, block.Size)) return error;
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

int Cut(int fd, off_t size) {
    if (filesys::Retrying([&] { return Sys().Ftruncate(fd, size); }) != 0) return errno;
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

std::optional<TBlock> SealedBlock(int fd, bool checked) {
    struct stat info {};
    std::uint64_t footer[kFooterWords];
    if (Sys().Fstat(fd, &info) != 0 || info.st_size < kFooterSize ||
        !ReadWords(fd, info.st_size - kFooterSize, kFooterMagic, footer)) {
        return std::nullopt;
    }
    const TBlock block{static_cast<off_t>(footer[1]), static_cast<off_t>(footer[2]), footer[3]};
    // Size >= 0 and Start >= Size also rule out a negative start, and the content must end exactly
    // where the footer begins.
    if (block.Size < 0 || block.Start < block.Size || block.Start + block.Size != info.st_size - kFooterSize) {
        return std::nullopt;
    }
    TChecksum sum;
    // With no output file, CopyBytes only adds the content to the sum.
    if (checked && (Sys().Lseek(fd, block.Start, SEEK_SET) < 0 || filesys::CopyBytes(fd, -1, block.Size, sum) != 0 ||
                    sum.Value() != block.Sum)) {
        return std::nullopt;
    }
    return block;
}

bool HeaderAt(int fd, off_t at) {
    std::uint64_t header[kHeaderWords];
    // The stored old length must equal the offset, so header bytes that lie anywhere else in a
    // file do not count.
    return ReadWords(fd, at + 1, kHeaderMagic, header) && header[1] == static_cast<std::uint64_t>(at);
}

int Recover(int fd) {
    const std::optional<TBlock> sealed = SealedBlock(fd, true);
    // Nothing sealed is no error: the file stays untouched.
    if (!sealed) return 0;
    if (const int error = CopyToFront(fd, *sealed)) return error;
    // Only after the synced copy, because the cut removes the sealed content and its footer.
    return Cut(fd, sealed->Size);
}

}  // namespace journal
