// The reading rules of the text file, each written once:
//
// - a line ends at LF; a CR before the LF belongs to the line end, and a CR
//   not followed by LF is left out of the line's text;
// - a line is read as the name rule reads it: the blanks (bytes 0 to 32) at
//   either end are no part of its text, and no more than kLineTextKept bytes
//   of the text are kept (a longer one is cut, ending in a later byte that is
//   no blank), so that a line of any length is read in a small fixed buffer;
// - the first byte 26 ends the data, and so does the end of the file;
//   reading at the end of the data is never an error: lines are empty and
//   numbers 0;
// - the number reader skips blanks (bytes 0 to 32, line ends included),
//   takes at most 32 bytes up to the next blank, and converts them: a sign,
//   then decimal digits of a 32-bit value, or a marker ($, x, X, 0x, 0X) and
//   at most 8 significant hexadecimal digits (the bit pattern).
//
// The reader owns the descriptor of a file open for reading and reads it in
// blocks of kReadBlockSize. A failure is recorded in the code it was given
// (the text file's), never raised; the caller makes no further reads while
// a code is recorded.
#pragma once

#include "Checksum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most of a line's text that ReadLine keeps (the goods file's format
// sets it: one byte more than the longest name). A longer text is given as
// its first kLineTextKept - 1 bytes and one of its later bytes that is no
// blank, so that a reader of names still sees that it is too long.
inline constexpr std::size_t kLineTextKept = 33;

class TLineReader {
public:
    explicit TLineReader(int& code) : FCode(code) {}
    ~TLineReader() { Close(); }
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // Takes over a descriptor open for reading, of a file of size bytes, and
    // starts at its first line.
    void Open(int fd, std::int64_t size);
    // Closes the descriptor and lets the buffer go; the line numbers stay.
    void Close() noexcept;
    bool IsOpen() const noexcept { return FFd >= 0; }
    int Fd() const noexcept { return FFd; }
    std::int64_t Size() const noexcept { return FSize; }
    // Whether the reads have reached the file's end, and the checksum of
    // all that they read.
    bool ReadWhole() const noexcept { return FReadWhole; }
    std::uint64_t Checksum() const noexcept { return FChecksum.Value(); }

    bool AtEnd();
    // Raises the recorded error code as EInOutError, and clears it. Inline:
    // the goods file's format checks after every read.
    void Check() {
        if (FCode != 0) RaiseRecorded();
    }
    // Whether everything up to a byte 26 that ended the data has been read
    // and the file goes on after it with other bytes than byte 26 and than
    // a rewrite in place under way (Journal.h): the data then did not hold
    // the whole file. Reads the rest of the file to tell, once; the reader
    // is then at the end for good.
    bool EndedBeforeMoreBytes();
    // What the last EndedBeforeMoreBytes found, kept once the reader closes.
    bool FoundMoreBytes() const noexcept { return FAfterEndMark == TAfterEndMark::MoreBytes; }
    // After it: the offset of the byte 26 of a rewrite in place, or -1.
    std::int64_t RewriteAt() const noexcept { return FRewriteAt; }
    // The line's text, up to the line end, which stays unread.
    void ReadLine(std::string& line);
    void SkipLine();                     // past the next line end
    void ReadLineLn(std::string& line);  // ReadLine, then SkipLine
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
    // The bytes of the buffer from FPos to FEnd are still unread;
    // FNoMoreData tells that the file is exhausted or a byte 26 was met.
    std::vector<char> FIn;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FNoMoreData = false;
    // Where a byte 26 was met: the bytes of the block after it are those
    // from FEnd + 1 to FBlockEnd.
    bool FMetEndMark = false;
    std::size_t FBlockEnd = 0;
    TAfterEndMark FAfterEndMark = TAfterEndMark::Unknown;
    std::int64_t FRewriteAt = -1;
    std::int64_t FLine = 1;
    bool FMidLine = false;  // bytes of line FLine have been consumed
    TChecksum FChecksum;
    bool FReadWhole = false;
};
