// The reading rules of the text file, each written once:
//
// - a line ends at LF; a CR before the LF belongs to the line end, and a CR
//   not followed by LF is left out of the line's text;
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

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    std::int64_t Size() const noexcept { return FSize; }

    bool AtEnd();
    void ReadLine(std::string& line);  // up to the line end, which stays unread
    void SkipLine();                   // past the next line end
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
    bool Fill();
    void PassLineEnd();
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
    std::int64_t FLine = 1;
    bool FMidLine = false;  // bytes of line FLine have been consumed
};
