// The text file of the goods file: bound once to a path, then opened, read or written and closed by each load or
// save. Every operation records an error code instead of raising; IOResult returns and clears it, CheckIO raises it.
// While a code is pending, further operations do nothing; an open closes an open file first. Only regular files are
// read, and an open never waits. The save is SafeSave.h's: the new content replaces the bound file only at Close,
// and a file changed from outside since the last load or save is kept aside first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Errors.h"
#include "GoodsFile.h"

class TTextFile final : public TRegisterFile, private TByteSink {
public:
    TTextFile();
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Binds the file to a path; a relative one is resolved at each open.
    void Assign(std::string path);
    // The file is only read: a file under rewrite in place fails with kCodeBeingRewritten.
    void ReadOnly() noexcept;
    // At the window's start: removes a goods.txt.tmp that a killed save left.
    void RemoveLeftTemporary();

    // Opens for reading; the file must exist. Completes a sealed rewrite in place first (Journal.h).
    void Reset();
    // Opens for writing: the new content replaces the file at Close.
    void Rewrite();
    // After Rewrite, makes the new content durable and puts it in place of the bound file.
    void Close();
    // Closes without writing: after Rewrite the new content is dropped and the bound file stays.
    void Discard() noexcept;

    bool Eof();
    // Whether the last read ended at a byte 26 with more of the file after it.
    bool EndedBeforeMoreBytes() const noexcept;
    // The line's text (see kLineTextKept) or the number (LineReader.h), then past the line end.
    void ReadLineLn(std::string& line);
    void ReadIntLn(std::int32_t& value);

    // After Rewrite, writes the bytes to the system at once.
    void Write(std::string_view bytes);

    // The recorded error code (0 for none); reading it clears it.
    int IOResult() noexcept {
        const int code = FCode;
        FCode = 0;
        return code;
    }

    // As TLineReader's.
    std::int64_t LineNumber() const noexcept;
    std::int64_t LastLineReached() const noexcept;

    // Asks the next Rewrite to keep the bound file as it is now as goods.txt.bak (or .bak.1, ...) first.
    void PreserveOnNextRewrite() noexcept;

    // The whole register in the goods file's format. A load that fails, or that reads a file in UTF-8, asks the
    // next save to keep the file aside first.
    void LoadInto(TGoodsStorage& goods, TGoodsRead& read) override;
    void SaveFrom(const TGoodsStorage& goods) override;

private:
    void Put(std::string_view bytes) override;  // Write, then CheckIO: the format's sink

    int FCode = 0;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Raises EInOutError when the file has a recorded error code.
inline void CheckIO(TTextFile& file) {
    if (const int code = file.IOResult()) throw EInOutError(code);
}
