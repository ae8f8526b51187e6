// The reading rules of the text file, each written once:
// - a line ends at LF; a CR before LF belongs to the line end, a lone CR is left out of the text;
// - blanks (bytes 0 to 32) at either end of a line are no part of its text, and at most
//   kLineTextKept bytes of it are kept, so that any line is read in a small fixed buffer;
// - the first byte 26 ends the data, as the end of the file does; reads there give empty lines and 0;
// - the number reader skips blanks, takes at most 32 bytes up to the next blank and reads a sign,
//   then decimal digits of a 32-bit value or a marker ($, x, X, 0x, 0X) and at most 8 hex digits.
// Failures are recorded in the text file's code, never raised by the reads themselves.
#pragma once

#include "Checksum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most of a line's text that ReadLineLn keeps, set by the goods file's format: a longer
// text keeps its first 32 bytes and one later byte that is no blank, so it stays too long.
inline constexpr std::size_t kLineTextKept = 33;

class TLineReader {
public:
    explicit TLineReader(int& code) : FCode(code) {}
    ~TLineReader() { Close(); }
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // Takes over a descriptor open for reading, of a file of size bytes.
    void Open(int fd, std::int64_t size);
    // Closes the descriptor and frees the buffer; the line numbers stay.
    void Close() noexcept;
    int Fd() const noexcept { return FFd; }
    std::int64_t Size() const noexcept { return FSize; }
    // Whether the reads reached the file's end, and the checksum of all they read.
    bool ReadWhole() const noexcept { return FReadWhole; }
    std::uint64_t Checksum() const noexcept { return FChecksum.Value(); }

    bool AtEnd();
    // Raises the recorded code as EInOutError and clears it; inline, as the format checks after every read.
    void Check() {
        if (FCode != 0) RaiseRecorded();
    }
    // Whether the data ended at a byte 26 and the file continues after it with other bytes than
    // byte 26 or a rewrite in place under way (Journal.h). Reads the rest of the file once to tell.
    bool EndedBeforeMoreBytes();
    // What the last EndedBeforeMoreBytes found, kept once the reader closes.
    bool FoundMoreBytes() const noexcept { return FAfterEndMark == TAfterEndMark::MoreBytes; }
    // After it: the offset of the byte 26 of a rewrite in place, or -1.
    std::int64_t RewriteAt() const noexcept { return FRewriteAt; }
    void ReadLineLn(std::string& line);  // the line's text, then past its line end
    void SkipLine();                     // past the next line end
    void ReadInt(std::int32_t& value);

    // 1-based number of the line where the next read starts.
    std::int64_t LineNumber() const noexcept { return FLine; }
    // The last line that reads have consumed bytes of (0 before any).
    std::int64_t LastLineReached() const noexcept { return FMidLine ? FLine : FLine - 1; }

private:
    bool Pending() const noexcept { return FCode != 0; }
    void Record(int code) noexcept {
        if (FCode == 0) FCode = code;
    }
    enum class TAfterEndMark { Unknown, EndMarksOnly, MoreBytes };

    // Makes at least one unread byte available; false at the end of the data.
    bool Fill() { return FPos < FEnd || Refill(); }
    bool Refill();
    [[noreturn]] void RaiseRecorded();
    TAfterEndMark ReadAfterEndMark();
    void PassLineEnd();
    void PassToLineEnd();
    void SkipBlanks();

    int& FCode;
    int FFd = -1;
    std::int64_t FSize = 0;
    // The buffer's bytes from FPos to FEnd are unread; FNoMoreData: the file is exhausted or a byte 26 was met.
    std::vector<char> FIn;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FNoMoreData = false;
    // Where a byte 26 was met, the block's bytes after it run from FEnd + 1 to FBlockEnd.
    bool FMetEndMark = false;
    std::size_t FBlockEnd = 0;
    TAfterEndMark FAfterEndMark = TAfterEndMark::Unknown;
    std::int64_t FRewriteAt = -1;
    std::int64_t FLine = 1;
    bool FMidLine = false;  // bytes of line FLine have been consumed
    TChecksum FChecksum;
    bool FReadWhole = false;
};
