#include "LineReader.h"

#include "Errors.h"
#include "FileSys.h"
#include "Good.h"
#include "Journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {

constexpr char kEndOfData = 26;
// The number reader takes no more than this of a number's bytes.
constexpr std::size_t kMaxNumberBytes = 32;

// The first byte from `from` on that is no blank, or end. Runs of blanks are passed 32 bytes
// at a time by a test without branches, for the huge blank lines a hand-edited file may hold.
const char* FirstNonBlank(const char* from, const char* end) {
    constexpr std::ptrdiff_t kRun = 32;
    while (end - from >= kRun) {
        unsigned char text = 0;
        for (std::ptrdiff_t i = 0; i < kRun; ++i) text |= static_cast<unsigned char>(!IsBlank(from[i]));
        if (text != 0) break;
        from += kRun;
    }
    while (from < end && IsBlank(*from)) ++from;
    return from;
}

// The text of a line, read part by part into a fixed buffer: leading blanks are dropped,
// trailing ones count only once more text follows, and CRs are never part of the text.
class TLineText {
public:
    // Takes the next part of the line, bytes before its LF.
    void Take(const char* from, const char* end) {
        const char* const first = FirstNonBlank(from, end);
        if (FSize > 0) CountBlanks(from, first);  // after earlier text; before it they are dropped
        const char* last = end;
        while (last > first && IsBlank(last[-1])) --last;
        if (first < last) {
            PutBlanksBefore(*first);
            PutText(first, last);
        }
        CountBlanks(last, end);
    }

    bool TooLong() const { return FSize > kLineTextKept; }
    // The text; for a longer one, kLineTextKept bytes that end in no blank.
    std::string_view Text() const { return {FBytes, std::min(FSize, kLineTextKept)}; }

private:
    // A text too long keeps a later byte that is no blank as its last, so trimmed it stays too long.
    void MarkTooLong(char laterText) {
        FBytes[kLineTextKept - 1] = laterText;
        FSize = kLineTextKept + 1;
    }

    // More text follows the counted blanks, so they are inside the text.
    void PutBlanksBefore(char next) {
        if (FBlanks >= kLineTextKept - FSize) return MarkTooLong(next);
        FSize += static_cast<std::size_t>(FBlanks);  // the bytes are in place already
        FBlanks = 0;
    }

    // Copies the text between CRs in pieces of kLineTextKept bytes, whatever their length:
    // a copy of a fixed size is a few moves where a copy of any length is a loop.
    void PutText(const char* from, const char* end) {
        while (from < end && !TooLong()) {
            const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(end - from));
            const char* const upTo = cr ? static_cast<const char*>(cr) : end;
            const auto size = static_cast<std::size_t>(upTo - from);
            std::memcpy(FBytes + FSize, from, kLineTextKept);
            if (FSize + size > kLineTextKept) return MarkTooLong(end[-1]);
            FSize += size;
            from = upTo + (cr ? 1 : 0);
        }
    }

    // Counts blanks that may be trailing, and puts the first of them in place in case text follows.
    void CountBlanks(const char* from, const char* end) {
        const std::size_t size = FSize;
        std::uint64_t blanks = FBlanks;
        for (; from < end && size + blanks < kLineTextKept; ++from) {
            if (*from != '\r') FBytes[size + blanks++] = *from;
        }
        FBlanks = blanks + static_cast<std::uint64_t>(end - from - std::count(from, end, '\r'));
    }

    char FBytes[2 * kLineTextKept];  // room for a whole piece after the text
    std::size_t FSize = 0;           // of the text, the blanks inside it included
    std::uint64_t FBlanks = 0;       // after the text, the first of them in FBytes[FSize...]
};

// Digits only, as an unsigned value of the given type; false for any other byte or an overflow.
template <class TValue>
bool ParseDigits(const char* from, const char* end, int base, TValue& value) {
    const auto [stop, error] = std::from_chars(from, end, value, base);
    return error == std::errc{} && stop == end;
}

// One to nine plain digits, which cannot overflow, as nearly every quantity is; false otherwise.
bool ParsePlainDigits(const char* text, std::size_t size, std::int32_t& value) {
    if (size == 0 || size > 9) return false;
    std::uint32_t magnitude = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) - '0';
        if (digit > 9) return false;
        magnitude = magnitude * 10 + digit;
    }
    value = static_cast<std::int32_t>(magnitude);
    return true;
}

// The 32-bit value of the bytes the number reader took, or false; hex digits are a bit pattern.
bool ParseNumber(const char* text, std::size_t size, std::int32_t& value) {
    if (ParsePlainDigits(text, size, value)) return true;
    const char* at = text;
    const char* const end = text + size;
    const bool negative = at < end && *at == '-';
    if (at < end && (*at == '+' || *at == '-')) ++at;
    int base = 10;
    if (at < end && (*at == '$' || *at == 'x' || *at == 'X')) {
        base = 16;
        at += 1;
    } else if (end - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == end || *at == '+' || *at == '-') return false;  // no digits; from_chars takes a '-'

    if (base == 16) {
        std::uint32_t pattern = 0;
        if (!ParseDigits(at, end, base, pattern)) return false;
        value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);  // two's complement
        return true;
    }
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? std::uint64_t{2147483648} : std::uint64_t{2147483647};
    if (!ParseDigits(at, end, base, magnitude) || magnitude > limit) return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
    return true;
}

}  // namespace

void TLineReader::Open(int fd, std::int64_t size) {
    Close();
    FIn.resize(filesys::kReadBlockSize + kLineTextKept);  // a line's last piece is copied whole
    FFd = fd;
    FSize = size;
    FPos = FEnd = 0;
    FNoMoreData = false;
    FMetEndMark = false;
    FAfterEndMark = TAfterEndMark::Unknown;
    FRewriteAt = -1;
    FLine = 1;
    FMidLine = false;
    FChecksum = TChecksum();
    FReadWhole = false;
}

void TLineReader::Close() noexcept {
    filesys::CloseQuietly(FFd);
    FFd = -1;
    FSize = 0;
    FIn.clear();
    FIn.shrink_to_fit();
    FPos = FEnd = 0;
}

bool TLineReader::Refill() {
    if (FNoMoreData) return false;
    const ssize_t got = filesys::ReadSome(FFd, FIn.data(), filesys::kReadBlockSize);
    if (got < 0) {
        Record(ErrorCodeOf(errno, TOpening::ForReading));
        FNoMoreData = true;
        return false;
    }
    FPos = 0;
    FEnd = static_cast<std::size_t>(got);
    FChecksum.Add(FIn.data(), FEnd);
    if (got == 0) FNoMoreData = FReadWhole = true;
    if (const void* stop = std::memchr(FIn.data(), kEndOfData, FEnd)) {
        FBlockEnd = FEnd;
        FEnd = static_cast<std::size_t>(static_cast<const char*>(stop) - FIn.data());
        FNoMoreData = true;
        FMetEndMark = true;
    }
    return FPos < FEnd;
}

bool TLineReader::AtEnd() { return !Fill(); }

void TLineReader::RaiseRecorded() {
    const int code = FCode;
    FCode = 0;
    throw EInOutError(code);
}

bool TLineReader::EndedBeforeMoreBytes() {
    if (!FMetEndMark || FPos < FEnd) return false;
    if (FAfterEndMark == TAfterEndMark::Unknown) FAfterEndMark = ReadAfterEndMark();
    return FAfterEndMark == TAfterEndMark::MoreBytes;
}

// Whether the file's bytes after the byte 26 that ended the data hold any other byte; a failed read counts as one.
TLineReader::TAfterEndMark TLineReader::ReadAfterEndMark() {
    const auto onlyEndMarks = [](const char* from, std::size_t size) {
        return std::all_of(from, from + size, [](char c) { return c == kEndOfData; });
    };
    // After a rewrite in place under way, the old content is the whole file once the rewrite is cut back.
    const off_t read = filesys::Sys().Lseek(FFd, 0, SEEK_CUR);
    const off_t endMark = read - static_cast<off_t>(FBlockEnd - FEnd);
    if (read >= 0 && journal::HeaderAt(FFd, endMark)) return FRewriteAt = endMark, TAfterEndMark::EndMarksOnly;
    if (read < 0 || filesys::Sys().Lseek(FFd, read, SEEK_SET) < 0) return TAfterEndMark::MoreBytes;
    if (!onlyEndMarks(FIn.data() + FEnd + 1, FBlockEnd - FEnd - 1)) return TAfterEndMark::MoreBytes;
    for (;;) {
        const ssize_t got = filesys::ReadSome(FFd, FIn.data(), FIn.size());
        if (got > 0) FChecksum.Add(FIn.data(), static_cast<std::size_t>(got));
        if (got == 0) FReadWhole = true;
        if (got == 0) return TAfterEndMark::EndMarksOnly;
        if (got < 0 || !onlyEndMarks(FIn.data(), static_cast<std::size_t>(got))) return TAfterEndMark::MoreBytes;
    }
}

void TLineReader::PassLineEnd() {
    ++FPos;
    ++FLine;
    FMidLine = false;
}

void TLineReader::ReadLineLn(std::string& line) {
    TLineText text;
    while (!text.TooLong() && Fill()) {
        const char* const from = FIn.data() + FPos;
        const void* lf = std::memchr(from, '\n', FEnd - FPos);
        const char* const end = lf ? static_cast<const char*>(lf) : FIn.data() + FEnd;
        text.Take(from, end);
        FPos += static_cast<std::size_t>(end - from);
        if (end > from) FMidLine = true;
        if (lf) break;  // the line end stays unread
    }
    if (text.TooLong()) PassToLineEnd();
    // The text is copied as all the bytes it may have: a copy of a fixed size is faster.
    const std::string_view kept = text.Text();
    line.resize(kLineTextKept);
    std::memcpy(line.data(), kept.data(), kLineTextKept);
    line.resize(kept.size());
    if (FPos < FEnd) PassLineEnd();  // at the line end, unless the data ended
}

// Passes the rest of the line; its line end stays unread.
void TLineReader::PassToLineEnd() {
    while (Fill()) {
        const char* from = FIn.data() + FPos;
        if (const void* lf = std::memchr(from, '\n', FEnd - FPos)) {
            const std::size_t take = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
            if (take > 0) FMidLine = true;
            FPos += take;
            return;
        }
        FPos = FEnd;
        FMidLine = true;
    }
}

void TLineReader::SkipLine() {
    PassToLineEnd();
    if (Fill()) PassLineEnd();
}

// Skips the blanks before a number, across lines and blocks.
void TLineReader::SkipBlanks() {
    while (Fill()) {
        const char* const from = FIn.data() + FPos;
        const char* const end = FirstNonBlank(from, FIn.data() + FEnd);
        const auto size = static_cast<std::size_t>(end - from);
        FLine += std::count(from, end, '\n');
        if (size > 0) FMidLine = end[-1] != '\n';  // bytes after the last line end passed
        FPos += size;
        if (FPos < FEnd) return;
    }
}

void TLineReader::ReadInt(std::int32_t& value) {
    value = 0;
    SkipBlanks();
    if (!Fill()) return;  // end of the data (or a failed read): 0, no error
    FMidLine = true;
    char taken[kMaxNumberBytes];
    std::size_t size = 0;
    while (size < kMaxNumberBytes && Fill()) {
        const char* const base = FIn.data();
        std::size_t at = FPos;
        for (; at < FEnd && size < kMaxNumberBytes && !IsBlank(base[at]); ++at) taken[size++] = base[at];
        FPos = at;
        if (at < FEnd) break;
    }
    if (Pending()) return;
    if (!ParseNumber(taken, size, value)) {
        value = 0;
        Record(kCodeInvalidNumber);
    }
}
