// The text file of the goods file: bound once to a path, then opened, read
// or written and closed by each load or save.
//
// Like a classic run-time library's text file, every operation records an
// error code instead of raising; IOResult returns it (and clears it), and
// CheckIO raises an EInOutError when it is not 0. While a code is pending,
// further operations do nothing.
//
// Reading rules: a line ends at LF or CR LF; a CR not followed by LF is
// left out of the line's text; the first byte 26 ends the data; reading
// at the end of the data is never an error. A line is read as the name rule
// needs it, in memory that does not grow with the line: without the blanks
// (bytes 0 to 32) at either end, and cut to kLineTextKept bytes. Only
// regular files are read: Reset refuses a FIFO, a socket or a device (code
// 5) without ever waiting for one.
//
// Writing is safe: Rewrite starts a new file beside the bound one, and only
// Close, after flushing it to the disk, puts it in place with one atomic
// rename. Until then the bound file keeps its previous content. A bound file
// that another program has changed since this text file last read or wrote
// it is kept aside first, as PreserveOnNextRewrite keeps it. In a folder
// that refuses the new file, a writable bound file is rewritten in place
// under a rollback journal in the user's cache folder (SafeSave.h); Reset
// first puts back a file whose rewrite was cut short, unless the text file
// is only to be read (ReadOnly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "LineReader.h"

// The size of the blocks in which written text is handed on to the system:
// the text file, the goods' record batches and the check tool's output all
// use this one figure.
inline constexpr std::size_t kWriteBlockSize = std::size_t{64} << 10;

class TTextFile {
public:
    TTextFile();
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Binds the file to a path (relative paths are resolved against the
    // current folder at each open).
    void Assign(std::string path);
    const std::string& Path() const noexcept;
    // The file is only read: Reset leaves a journal alone (journal::IsHot).
    void ReadOnly() noexcept;

    // Open for reading; the file must exist. An open file is closed first.
    void Reset();
    // Open for writing: the new content replaces the file at Close.
    // An open file is closed first.
    void Rewrite();
    // Writes out what is buffered; after Rewrite, makes the new content
    // durable and puts it in place of the bound file.
    void Close();
    bool IsOpen() const noexcept;
    // Closes the file without writing anything out: after Rewrite, the new
    // content is thrown away and the bound file stays as it was.
    void Discard() noexcept;

    // Reading.
    // The size in bytes of the file open for reading, as it was opened; 0
    // when it is not open for reading. A hint: the data may end earlier.
    std::int64_t SizeWhenOpened() const noexcept;
    bool Eof();
    // The text up to the line end, which stays unread: without the blanks
    // at either end, and at most kLineTextKept bytes of it (see there).
    void ReadLine(std::string& line);
    void ReadLn();                      // skip past the next line end
    void ReadInt(std::int32_t& value);  // the number reader
    // ReadLine then ReadLn, and ReadInt then ReadLn, in one call each, as
    // a record is read: a load makes one call per line instead of two.
    void ReadLineLn(std::string& line);
    void ReadIntLn(std::int32_t& value);

    // Writing.
    void Write(std::string_view text);
    void WriteInt(std::int32_t value);
    void WriteLn();  // CR LF
    // Room for at most most bytes of text, filled in place and then taken
    // by Written(end of the filled bytes): the same as one Write of them,
    // without a copy. nullptr when nothing can be written, with the code
    // recorded as Write records it; Written is then not called.
    char* WriteRoom(std::size_t most);
    void Written(const char* end);
    // The same, and sets untilHandOn to how many bytes may be filled before
    // what is buffered reaches the size at which Written hands it on: a
    // writer of many records fills them in one room, up to the record that
    // crosses that size, and the writes stay those of one Written a record.
    char* WriteRoom(std::size_t most, std::size_t& untilHandOn);
    // Hands the written text on towards the file. Less than 64 KiB may stay
    // buffered until a later Flush or Close: the new content becomes visible
    // only at Close anyway, and a failure of such a deferred write is
    // recorded before anything could replace the bound file.
    void Flush();

    // The recorded error code (0 for none); reading it clears it.
    int IOResult() noexcept {
        const int code = FCode;
        FCode = 0;
        return code;
    }

    // 1-based number of the line where the next read starts.
    std::int64_t LineNumber() const noexcept;
    // The last line that reads have consumed bytes of (0 before any).
    std::int64_t LastLineReached() const noexcept;

    // Asks the next Rewrite to keep the bound file as it is now under a new
    // name beside it (goods.txt.bak, goods.txt.bak.1, ...) before anything
    // replaces it. Used after a load that did not read the whole file.
    void PreserveOnNextRewrite() noexcept;
    bool PreservePending() const noexcept;

private:
    int FCode = 0;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Raises EInOutError with the code.
[[noreturn]] void RaiseInOutError(int code);

// Raises EInOutError when the file has a recorded error code. Inline: the
// goods file is tested after every step of every record.
inline void CheckIO(TTextFile& file) {
    if (const int code = file.IOResult()) RaiseInOutError(code);
}
