#include "Journal.h"

#include "Checksum.h"
#include "FileSys.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using filesys::Sys;

namespace {

constexpr char kEndOfData = 26;
constexpr char kHeaderMagic[8] = {'Z', 'A', 'K', 'R', 'E', 'W', 'R', '1'};
constexpr char kFooterMagic[8] = {'Z', 'A', 'K', 'S', 'E', 'A', 'L', '1'};
constexpr std::size_t kHeaderWords = 2;  // the old length, the checksum
constexpr std::size_t kFooterWords = 4;  // start, length, content checksum, checksum
constexpr std::size_t kHeaderSize = sizeof kHeaderMagic + 8 * kHeaderWords;
constexpr std::size_t kFooterSize = sizeof kFooterMagic + 8 * kFooterWords;

// A record: the magic, then words, the last the checksum of all before it.
template <std::size_t Words>
struct TRecord {
    char Bytes[8 + 8 * Words] = {};

    TRecord() = default;
    TRecord(const char (&magic)[8], const std::uint64_t (&words)[Words - 1]) {
        std::memcpy(Bytes, magic, 8);
        std::memcpy(Bytes + 8, words, sizeof words);
        const std::uint64_t sum = SumOfBytes();
        std::memcpy(Bytes + 8 * Words, &sum, 8);
    }
    std::uint64_t SumOfBytes() const {
        TChecksum sum;
        sum.Add(Bytes, 8 * Words);
        return sum.Value();
    }
    std::uint64_t Word(std::size_t index) const {
        std::uint64_t word = 0;
        std::memcpy(&word, Bytes + 8 + 8 * index, 8);
        return word;
    }
    bool Checks(const char (&magic)[8]) const {
        return std::memcmp(Bytes, magic, 8) == 0 && Word(Words - 1) == SumOfBytes();
    }
};
using THeader = TRecord<kHeaderWords>;
using TFooter = TRecord<kFooterWords>;
static_assert(sizeof(THeader) == kHeaderSize && sizeof(TFooter) == kFooterSize);

int WriteAt(int fd, off_t at, const char* data, std::size_t size) {
    if (Sys().Lseek(fd, at, SEEK_SET) < 0) return errno;
    return filesys::WriteAll(fd, data, size);
}

// Exactly size bytes at offset at; false when they cannot all be read.
bool ReadAt(int fd, off_t at, char* data, std::size_t size) {
    if (Sys().Lseek(fd, at, SEEK_SET) < 0) return false;
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = filesys::ReadSome(fd, data + done, size - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

off_t SizeOf(int fd) {
    struct stat info {};
    return Sys().Fstat(fd, &info) == 0 ? info.st_size : -1;
}

// Copies size bytes within the file, from before to after, block by block
// from the start: the source is never overwritten before it is read.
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

// The checksum of size bytes at offset at; nothing when they cannot be read.
std::optional<std::uint64_t> SumAt(int fd, off_t at, off_t size) {
    if (Sys().Lseek(fd, at, SEEK_SET) < 0) return std::nullopt;
    TChecksum sum;
    if (filesys::CopyBytes(fd, -1, size, sum) != 0) return std::nullopt;
    return sum.Value();
}

// The offset of a byte 26 followed by the header of a rewrite never sealed
// that started there; -1 when there is none.
off_t OpenRewriteAt(int fd) {
    std::vector<char> block(filesys::kReadBlockSize);
    if (Sys().Lseek(fd, 0, SEEK_SET) < 0) return -1;
    for (off_t start = 0;;) {
        const ssize_t got = filesys::ReadSome(fd, block.data(), block.size());
        if (got <= 0) return -1;
        const char* const end = block.data() + got;
        for (const char* at = block.data(); at < end; ++at) {
            at = std::find(at, end, kEndOfData);
            if (at < end && journal::HeaderAt(fd, start + (at - block.data()))) return start + (at - block.data());
        }
        start += got;
        if (Sys().Lseek(fd, start, SEEK_SET) < 0) return -1;
    }
}

}  // namespace

namespace journal {

int Open(int fd, off_t oldSize) {
    char start[1 + kHeaderSize] = {kEndOfData};
    const THeader header(kHeaderMagic, {static_cast<std::uint64_t>(oldSize)});
    std::memcpy(start + 1, header.Bytes, kHeaderSize);
    return WriteAt(fd, oldSize, start, sizeof start);
}

int Seal(int fd, TBlock& block) {
    if (block.Size > block.Start) {
        if (const int error = CopyWithin(fd, block.Start, block.Start + block.Size, block.Size)) return error;
        block.Start += block.Size;
    }
    const auto word = [](off_t value) { return static_cast<std::uint64_t>(value); };
    const TFooter footer(kFooterMagic, {word(block.Start), word(block.Size), block.Sum});
    if (const int error = WriteAt(fd, block.Start + block.Size, footer.Bytes, kFooterSize)) return error;
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

int CopyToFront(int fd, const TBlock& block) {
    if (const int error = CopyWithin(fd, block.Start, 0, block.Size)) return error;
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

int Cut(int fd, off_t size) {
    if (filesys::Retrying([&] { return Sys().Ftruncate(fd, size); }) != 0) return errno;
    return Sys().Fsync(fd) == 0 ? 0 : errno;
}

std::optional<TBlock> SealedBlock(int fd, bool checked) {
    const off_t size = SizeOf(fd);
    TFooter footer;
    if (size < static_cast<off_t>(kFooterSize) ||
        !ReadAt(fd, size - static_cast<off_t>(kFooterSize), footer.Bytes, kFooterSize) ||
        !footer.Checks(kFooterMagic)) {
        return std::nullopt;
    }
    const TBlock block{static_cast<off_t>(footer.Word(0)), static_cast<off_t>(footer.Word(1)), footer.Word(2)};
    const bool placed = block.Start >= block.Size && block.Size >= 0 &&
                        block.Start + block.Size == size - static_cast<off_t>(kFooterSize);
    if (!placed || (checked && SumAt(fd, block.Start, block.Size) != block.Sum)) return std::nullopt;
    return block;
}

bool HeaderAt(int fd, off_t at) {
    THeader header;
    return ReadAt(fd, at + 1, header.Bytes, kHeaderSize) && header.Checks(kHeaderMagic) &&
           header.Word(0) == static_cast<std::uint64_t>(at);
}

int Recover(int fd) {
    if (const std::optional<TBlock> sealed = SealedBlock(fd, true)) {
        if (const int error = CopyToFront(fd, *sealed)) return error;
        return Cut(fd, sealed->Size);
    }
    const off_t start = OpenRewriteAt(fd);
    return start < 0 ? 0 : Cut(fd, start);
}

}  // namespace journal
