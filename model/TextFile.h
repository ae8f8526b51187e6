// The text file of the goods file: bound once to a path, then opened, read
// or written and closed by each load or save.
//
// Every operation records an error code instead of raising; IOResult returns
// it (and clears it), CheckIO raises it as EInOutError. While a code is
// pending, further operations do nothing. The reading rules are those of
// LineReader.h; only regular files are read, and an open never waits.
//
// Writing is safe (SafeSave.h): the new content replaces the bound file only
// at Close, and a bound file changed from outside since the last load or save
// is kept aside first, as PreserveOnNextRewrite keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Errors.h"
#include "GoodsFile.h"

class TTextFile final : public TRegisterFile {
public:
    TTextFile();
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Binds the file to a path (relative paths are resolved against the
    // current folder at each open).
    void Assign(std::string path);
    const std::string& Path() const noexcept;
    // The file is only read: a load of a file under rewrite in place fails
    // with kCodeBeingRewritten instead of completing it.
    void ReadOnly() noexcept;
    // At the window's start: a goods.txt.tmp that a killed save left goes.
    void RemoveLeftTemporary();

    // Open for reading; the file must exist. An open file is closed first.
    // A rewrite in place that was sealed is completed first (Journal.h).
    void Reset();
    // Open for writing: the new content replaces the file at Close.
    // An open file is closed first.
    void Rewrite();
    // After Rewrite, writes out what is buffered, makes the new content
    // durable and puts it in place of the bound file.
    void Close();
    // Closes the file without writing anything out: after Rewrite, the new
    // content is thrown away and the bound file stays as it was.
    void Discard() noexcept;

    // The size in bytes of the file open for reading, as it was opened; 0
    // when it is not open for reading. A hint: the data may end earlier.
    std::int64_t SizeWhenOpened() const noexcept;
    bool Eof();
    // Whether the last read ended at a byte 26 with more of the file after
    // it, which was then never read (LineReader.h).
    bool EndedBeforeMoreBytes() const noexcept;
    // The line's text (see kLineTextKept), then past its line end.
    void ReadLineLn(std::string& line);
    // The number reader, then past the line end.
    void ReadIntLn(std::int32_t& value);

    // After Rewrite, hands the bytes to the system at once.
    void Write(std::string_view bytes);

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

    // The whole register in the goods file's format (GoodsFile.h). A load
    // that fails once the file is open asks the file to keep its unread
    // content aside at the next save (PreserveOnNextRewrite), and so does a
    // whole load of a file in UTF-8.
    void LoadInto(TGoodsStorage& goods, TGoodsRead& read) override;
    void SaveFrom(const TGoodsStorage& goods) override;

private:
    int FCode = 0;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Raises EInOutError when the file has a recorded error code. Inline: the
// goods file is tested after every step of every record.
inline void CheckIO(TTextFile& file) {
    if (const int code = file.IOResult()) throw EInOutError(code);
}
