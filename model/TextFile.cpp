#include "TextFile.h"

#include "Errors.h"
#include "FileSys.h"
#include "LineReader.h"
#include "SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

using filesys::ErrorCodeOf;
using filesys::TOpening;

namespace {

// Flush keeps written text in memory while less than this is buffered. The
// new content becomes visible only at Close, so nobody can tell the
// difference, and a save of a million records (one Flush each) makes a few
// hundred write calls instead of a million. A write error that such a
// deferred write meets is recorded by the Flush or Close that makes the
// write, always before the new content could replace the bound file.
constexpr std::size_t kFlushThreshold = kWriteBlockSize;

// The written text that waits for its write call. Unlike a string it hands
// out room at its end unfilled, so a record can be formatted right where it
// is to be written from.
class TOutBuffer {
public:
    std::size_t Size() const noexcept { return FSize; }
    bool Empty() const noexcept { return FSize == 0; }
    const char* Data() const noexcept { return FData.get(); }
    void Clear() noexcept { FSize = 0; }
    // Clears it and gives its memory back.
    void Release() noexcept {
        FData.reset();
        FSize = 0;
        FCapacity = 0;
    }
    void Reserve(std::size_t capacity) {
        if (capacity > FCapacity) Grow(capacity);
    }

    // Room for size more bytes at the end; Extend then takes those that
    // were filled.
    char* Room(std::size_t size) {
        if (FCapacity - FSize < size) Grow(std::max(FSize + size, FCapacity * 2));
        return FData.get() + FSize;
    }
    void Extend(std::size_t filled) noexcept { FSize += filled; }

    void Append(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        FSize += text.size();
    }

private:
    void Grow(std::size_t capacity) {
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (FSize > 0) std::memcpy(data.get(), FData.get(), FSize);
        FData = std::move(data);
        FCapacity = capacity;
    }

    std::unique_ptr<char[]> FData;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

}  // namespace

struct TTextFile::TImpl {
    enum class TMode { Closed, Reading, Writing };

    std::string FPath;
    TMode FMode = TMode::Closed;
    int& FCode;  // the owner's, so that CheckIO can test it inline
    bool FPreserve = false;
    bool FReadOnly = false;

    TLineReader FReader;

    // Writing: FOut holds what is not yet handed to the save; FBrokenCode,
    // once set, tells that the new content can no longer be trusted.
    TSafeSave FSave;
    TOutBuffer FOut;
    int FBrokenCode = 0;

    explicit TImpl(int& code) : FCode(code), FReader(code) {}
    ~TImpl() { Abandon(); }
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    bool Pending() const { return FCode != 0; }
    void Record(int code) {
        if (FCode == 0) FCode = code;
    }
    void RecordErrno(int error, TOpening opening) { Record(ErrorCodeOf(error, opening)); }

    // Closes the file without putting any new content in place.
    void Abandon() noexcept {
        if (FMode == TMode::Writing) {
            FSave.Abandon();
            FOut.Release();
        } else if (FMode == TMode::Reading) {
            if (FReader.ReadWhole()) FSave.RememberChecksum(FReader.Checksum());
            FReader.Close();
        }
        FMode = TMode::Closed;
    }

    // ---- reading

    // Only a regular file is read. The open never waits: without
    // O_NONBLOCK a FIFO would block it until a writer came, and a device
    // could hand out bytes for ever; neither is then read at all.
    // The file is found once here, its links followed, and a journal of a
    // rewrite that was cut short is put back before anything is read.
    void Reset() {
        if (Pending()) return;
        Abandon();
        std::string path = FPath;
        int error = filesys::ResolveLinks(path);
        if (error == 0 && !FReadOnly) error = journal::Recover(path);
        struct stat info {};
        const int fd = error != 0 ? -1 : filesys::OpenRegular(path, O_RDONLY, &info);
        if (fd < 0) {
            if (error == 0) error = errno;
            RememberMissing(error, path);
            return RecordErrno(error, TOpening::ForReading);
        }
        FSave.Remember(TFileIdentity::Of(info), path);
        FReader.Open(fd, static_cast<std::int64_t>(info.st_size));
        FMode = TMode::Reading;
    }

    // A save compares the file with what the last load found: none, when
    // the file is missing; when it could not be opened, nothing is known.
    void RememberMissing(int error, const std::string& path) {
        if (error == ENOENT) {
            FSave.Remember(TFileIdentity::Absent(), path);
        } else {
            FSave.Forget();
        }
    }

    bool CanRead() {
        if (Pending()) return false;
        if (FMode == TMode::Reading) return true;
        Record(FMode == TMode::Closed ? filesys::kCodeFileNotOpen : filesys::kCodeNotOpenForInput);
        return false;
    }

    // ---- writing

    void Rewrite() {
        if (Pending()) return;
        Abandon();
        if (const int error = FSave.Begin(FPath, FPreserve)) return RecordErrno(error, TOpening::ForWriting);
        FMode = TMode::Writing;
        FOut.Clear();
        FOut.Reserve(kFlushThreshold * 2);
        FBrokenCode = 0;
    }

    bool CanWrite() {
        if (Pending()) return false;
        if (FMode == TMode::Writing) return true;
        Record(FMode == TMode::Closed ? filesys::kCodeFileNotOpen : filesys::kCodeNotOpenForOutput);
        return false;
    }

    // A failed write spoils the new content for good, even when the caller
    // takes the code away with IOResult: Close will then abandon it.
    void Fail(int error) {
        if (FBrokenCode == 0) FBrokenCode = ErrorCodeOf(error, TOpening::ForWriting);
        Record(FBrokenCode);
    }

    void Write(std::string_view text) {
        if (!CanWrite()) return;
        FOut.Append(text);
        if (FOut.Size() >= kFlushThreshold) WriteOut();
    }

    char* WriteRoom(std::size_t most) {
        if (!CanWrite()) return nullptr;
        return FOut.Room(most);
    }

    void Written(std::size_t size) {
        FOut.Extend(size);
        if (FOut.Size() >= kFlushThreshold) WriteOut();
    }

    void WriteOut() {
        if (FOut.Empty()) return;
        const int error = FSave.Write(FOut.Data(), FOut.Size());
        FOut.Clear();
        if (error != 0) Fail(error);
    }

    void Flush() {
        if (!CanWrite()) return;
        if (FOut.Size() >= kFlushThreshold) WriteOut();
    }

    void Close() {
        if (FMode == TMode::Writing && !Pending()) {
            if (FBrokenCode == 0) return Commit();
            Record(FBrokenCode);  // the new content is not put in place
        }
        Abandon();
    }

    // Puts the new content in place of the bound file. Before the save's
    // rename any failure leaves the bound file as it was.
    void Commit() {
        WriteOut();
        if (FBrokenCode != 0) return Abandon();
        const int error = FSave.Commit();
        FMode = TMode::Closed;
        FOut.Release();
        if (error != 0) RecordErrno(error, TOpening::ForWriting);
    }
};

TTextFile::TTextFile() : FImpl(std::make_unique<TImpl>(FCode)) {}
TTextFile::~TTextFile() = default;

void TTextFile::Assign(std::string path) {
    FImpl->Abandon();
    FImpl->FSave.Forget();
    FImpl->FPath = std::move(path);
}

const std::string& TTextFile::Path() const noexcept { return FImpl->FPath; }
void TTextFile::ReadOnly() noexcept { FImpl->FReadOnly = true; }

void TTextFile::Reset() { FImpl->Reset(); }
void TTextFile::Rewrite() { FImpl->Rewrite(); }
void TTextFile::Close() { FImpl->Close(); }
bool TTextFile::IsOpen() const noexcept { return FImpl->FMode != TImpl::TMode::Closed; }
void TTextFile::Discard() noexcept { FImpl->Abandon(); }

std::int64_t TTextFile::SizeWhenOpened() const noexcept { return FImpl->FReader.Size(); }

// A load that ends at a byte 26 with more of the file after it has not read
// the whole file: the next save keeps the file aside first.
bool TTextFile::Eof() {
    if (!FImpl->CanRead()) return true;
    if (!FImpl->FReader.AtEnd()) return false;
    if (FImpl->FReader.EndedBeforeMoreBytes()) FImpl->FPreserve = true;
    return true;
}

void TTextFile::ReadLine(std::string& line) {
    if (!FImpl->CanRead()) return line.clear();
    FImpl->FReader.ReadLine(line);
}

void TTextFile::ReadLn() {
    if (FImpl->CanRead()) FImpl->FReader.SkipLine();
}

void TTextFile::ReadInt(std::int32_t& value) {
    value = 0;
    if (FImpl->CanRead()) FImpl->FReader.ReadInt(value);
}

void TTextFile::ReadLineLn(std::string& line) {
    if (!FImpl->CanRead()) return line.clear();
    FImpl->FReader.ReadLineLn(line);
}

void TTextFile::ReadIntLn(std::int32_t& value) {
    ReadInt(value);
    ReadLn();
}

void TTextFile::Write(std::string_view text) { FImpl->Write(text); }
void TTextFile::WriteInt(std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    FImpl->Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}
char* TTextFile::WriteRoom(std::size_t most) { return FImpl->WriteRoom(most); }
char* TTextFile::WriteRoom(std::size_t most, std::size_t& untilHandOn) {
    char* const room = FImpl->WriteRoom(most);
    const std::size_t buffered = FImpl->FOut.Size();
    untilHandOn = buffered < kFlushThreshold ? kFlushThreshold - buffered : 0;
    return room;
}
void TTextFile::Written(const char* end) {
    FImpl->Written(static_cast<std::size_t>(end - FImpl->FOut.Data()) - FImpl->FOut.Size());
}
void TTextFile::WriteLn() { FImpl->Write("\r\n"); }
void TTextFile::Flush() { FImpl->Flush(); }

std::int64_t TTextFile::LineNumber() const noexcept { return FImpl->FReader.LineNumber(); }
std::int64_t TTextFile::LastLineReached() const noexcept { return FImpl->FReader.LastLineReached(); }

void TTextFile::PreserveOnNextRewrite() noexcept { FImpl->FPreserve = true; }
bool TTextFile::PreservePending() const noexcept { return FImpl->FPreserve; }

void RaiseInOutError(int code) { throw EInOutError(code); }
