#include "LineReader.h"

#include "FileSys.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr char kEndOfData = 26;
// The number reader takes no more than this of a number's bytes.
constexpr std::size_t kMaxNumberBytes = 32;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bit pattern of at most 8 significant hexadecimal digits.
bool ParseHex(const char* text, std::size_t size, std::uint32_t& pattern) {
    pattern = 0;
    int significant = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const int digit = HexDigit(text[at]);
        if (digit < 0) return false;
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return false;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// The 32-bit value of the bytes that the number reader took, or false.
bool ParseNumber(const char* text, std::size_t size, std::int32_t& value) {
    std::size_t at = 0;
    bool negative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    bool hex = false;
    if (at < size && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        hex = true;
        at += 1;
    } else if (at + 1 < size && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hex = true;
        at += 2;
    }
    if (at == size) return false;  // a sign or a marker without digits

    if (hex) {
        std::uint32_t pattern = 0;
        if (!ParseHex(text + at, size - at, pattern)) return false;
        if (negative) pattern = 0u - pattern;
        value = static_cast<std::int32_t>(pattern);  // the bit pattern, two's complement
        return true;
    }

    const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
    std::int64_t magnitude = 0;
    for (; at < size; ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

void TLineReader::Open(int fd, std::int64_t size) {
    Close();
    FIn.resize(filesys::kReadBlockSize);
    FFd = fd;
    FSize = size;
    FPos = FEnd = 0;
    FNoMoreData = false;
    FLine = 1;
    FMidLine = false;
}

void TLineReader::Close() noexcept {
    filesys::CloseQuietly(FFd);
    FFd = -1;
    FSize = 0;
    FIn.clear();
    FIn.shrink_to_fit();
    FPos = FEnd = 0;
}

// Makes at least one unread byte available; false at the end of the data.
bool TLineReader::Fill() {
    if (FPos < FEnd) return true;
    if (FNoMoreData) return false;
    const ssize_t got = filesys::ReadSome(FFd, FIn.data(), FIn.size());
    if (got < 0) {
        Record(filesys::ErrorCodeOf(errno, filesys::TOpening::ForReading));
        FNoMoreData = true;
        return false;
    }
    FPos = 0;
    FEnd = static_cast<std::size_t>(got);
    if (got == 0) FNoMoreData = true;
    if (const void* stop = std::memchr(FIn.data(), kEndOfData, FEnd)) {
        FEnd = static_cast<std::size_t>(static_cast<const char*>(stop) - FIn.data());
        FNoMoreData = true;
    }
    return FPos < FEnd;
}

bool TLineReader::AtEnd() { return !Fill(); }

void TLineReader::PassLineEnd() {
    ++FPos;
    ++FLine;
    FMidLine = false;
}

void TLineReader::ReadLine(std::string& line) {
    line.clear();
    while (Fill()) {
        const char* from = FIn.data() + FPos;
        const std::size_t available = FEnd - FPos;
        const void* lf = std::memchr(from, '\n', available);
        const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : available;
        FPos += take;
        if (take > 0) FMidLine = true;
        // A CR is never part of a line's text: before LF it belongs to the
        // line end, alone it is left out.
        for (std::size_t at = 0; at < take; ++at) {
            if (from[at] != '\r') line += from[at];
        }
        if (lf) return;  // the line end stays unread
    }
}

void TLineReader::SkipLine() {
    while (Fill()) {
        const char* from = FIn.data() + FPos;
        if (const void* lf = std::memchr(from, '\n', FEnd - FPos)) {
            FPos += static_cast<std::size_t>(static_cast<const char*>(lf) - from);
            return PassLineEnd();
        }
        FPos = FEnd;
        FMidLine = true;
    }
}

// Skips the blanks before a number, across lines and blocks.
void TLineReader::SkipBlanks() {
    while (Fill() && IsBlank(FIn[FPos])) {
        if (FIn[FPos] == '\n') {
            PassLineEnd();
        } else {
            ++FPos;
            FMidLine = true;
        }
    }
}

void TLineReader::ReadInt(std::int32_t& value) {
    value = 0;
    SkipBlanks();
    if (!Fill()) return;  // end of the data (or a failed read): 0, no error
    char taken[kMaxNumberBytes];
    std::size_t size = 0;
    FMidLine = true;
    while (size < kMaxNumberBytes && Fill() && !IsBlank(FIn[FPos])) taken[size++] = FIn[FPos++];
    if (Pending()) return;
    if (!ParseNumber(taken, size, value)) {
        value = 0;
        Record(filesys::kCodeInvalidNumber);
    }
}
