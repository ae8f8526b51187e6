#include "TextFile.h"

#include "Errors.h"
#include "FileSys.h"
#include "Journal.h"
#include "LineReader.h"
#include "SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <memory>

struct TTextFile::TImpl {
    enum class TMode { Closed, Reading, Writing };

    std::string FPath;
    TMode FMode = TMode::Closed;
    int& FCode;  // the owner's, so that CheckIO can test it inline
    bool FPreserve = false;
    bool FReadOnly = false;
    struct stat FOpened {};  // the file open for reading, as it was opened

    TLineReader FReader;

    // Writing: FBrokenCode, once set, means the new content can no longer be trusted.
    TSafeSave FSave;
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
        if (FMode == TMode::Writing) FSave.Abandon();
        if (FMode == TMode::Reading) {
            if (FReader.ReadWhole()) FSave.RememberChecksum(FReader.Checksum());
            FReader.Close();
        }
        FMode = TMode::Closed;
    }

    // O_NONBLOCK: a FIFO would block the open until a writer came; it is then refused, as a device is.
    void Reset() {
        if (Pending()) return;
        Abandon();
        int error = FSave.Bind(FPath);
        const int fd = error != 0 ? -1 : filesys::OpenRegular(FSave.TargetPath(), O_RDONLY, &FOpened);
        if (fd >= 0) error = CompleteRewrite(fd);
        if (fd < 0 || error != 0) {
            if (error == 0) error = errno;
            filesys::CloseQuietly(fd);
            // A save compares the file with what this load found: nothing when it is missing;
            // when it could not be opened, nothing is known, not even where it is.
            if (error == ENOENT) {
                FSave.Remember(TFileIdentity::Absent());
            } else {
                FSave.Unbind();
            }
            return RecordErrno(error, TOpening::ForReading);
        }
        FSave.Remember(TFileIdentity::Of(FOpened));
        FReader.Open(fd, static_cast<std::int64_t>(FOpened.st_size));
        FMode = TMode::Reading;
    }

    // A sealed rewrite in place is completed before the file is read, by a reader that may write
    // it; one that may not is told the file is being rewritten. fd is left at the start.
    int CompleteRewrite(int fd) {
        if (!journal::SealedBlock(fd, false)) return filesys::Rewind(fd);
        const int error = FReadOnly ? EACCES : ChangeOpenedFile(&journal::Recover);
        if (error == EACCES || error == EPERM) return kErrorBeingRewritten;
        return error != 0 ? error : filesys::Rewind(fd);
    }

    // Runs change on the file opened for writing when it is still the one opened for reading,
    // and takes its status after. 0 or the errno.
    template <class TChange>
    int ChangeOpenedFile(TChange change) {
        struct stat info {};
        const int writer = filesys::OpenRegular(FSave.TargetPath(), O_RDWR, &info);
        if (writer < 0) return errno;
        int error = info.st_ino == FOpened.st_ino && info.st_dev == FOpened.st_dev ? change(writer) : EBUSY;
        if (error == 0 && filesys::Sys().Fstat(writer, &FOpened) != 0) error = errno;
        filesys::CloseQuietly(writer);
        return error;
    }

    // A rewrite in place never sealed is cut back to the old content, unless the reader may not write.
    void CutBackRewrite() {
        const auto at = static_cast<off_t>(FReader.RewriteAt());
        if (ChangeOpenedFile([at](int fd) { return journal::Cut(fd, at); }) == 0) {
            FSave.Remember(TFileIdentity::Of(FOpened));
        }
    }

    // Whether a reader that may not write saw the file change: a rewrite in place started or continued.
    bool RewrittenWhileRead() {
        struct stat now {};
        return filesys::Sys().Fstat(FReader.Fd(), &now) != 0 ||
               !TFileIdentity::Of(now).SameStatus(TFileIdentity::Of(FOpened));
    }

    // Whether the file is open in the mode; records why not.
    bool OpenFor(TMode mode) {
        if (Pending()) return false;
        if (FMode == mode) return true;
        const int wrongMode = mode == TMode::Reading ? kCodeNotOpenForInput : kCodeNotOpenForOutput;
        Record(FMode == TMode::Closed ? kCodeFileNotOpen : wrongMode);
        return false;
    }

    void Rewrite() {
        if (Pending()) return;
        Abandon();
        if (const int error = FSave.Begin(FPath, FPreserve)) return RecordErrno(error, TOpening::ForWriting);
        FMode = TMode::Writing;
        FBrokenCode = 0;
    }

    // A failed write spoils the new content even when the caller clears the code: Close then abandons it.
    void Write(std::string_view bytes) {
        if (!OpenFor(TMode::Writing) || bytes.empty()) return;
        const int error = FSave.Write(bytes.data(), bytes.size());
        if (error == 0) return;
        if (FBrokenCode == 0) FBrokenCode = ErrorCodeOf(error, TOpening::ForWriting);
        Record(FBrokenCode);
    }

    // Puts the new content in place; any failure before the save's rename leaves the bound file as it was.
    void Close() {
        if (FMode == TMode::Writing && !Pending()) {
            Record(FBrokenCode);
            if (!Pending()) {
                const int error = FSave.Commit();
                FMode = TMode::Closed;
                if (error != 0) RecordErrno(error, TOpening::ForWriting);
            }
        }
        Abandon();
    }
};

TTextFile::TTextFile() : FImpl(std::make_unique<TImpl>(FCode)) {}
TTextFile::~TTextFile() = default;

void TTextFile::Assign(std::string path) {
    FImpl->Abandon();
    FImpl->FSave.Unbind();
    FImpl->FPath = std::move(path);
}

void TTextFile::ReadOnly() noexcept { FImpl->FReadOnly = true; }
void TTextFile::RemoveLeftTemporary() {
    if (FImpl->FSave.Bind(FImpl->FPath) != 0) return;
    struct stat info {};
    const std::string temporary = FImpl->FSave.TargetPath() + ".tmp";
    if (filesys::Sys().Lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode)) filesys::UnlinkQuietly(temporary);
}

void TTextFile::Reset() { FImpl->Reset(); }
void TTextFile::Rewrite() { FImpl->Rewrite(); }
void TTextFile::Close() { FImpl->Close(); }
void TTextFile::Discard() noexcept { FImpl->Abandon(); }

// A load that ends at a byte 26 with more of the file after it has not read the whole file:
// the next save keeps the file aside first.
bool TTextFile::Eof() {
    if (!FImpl->OpenFor(TImpl::TMode::Reading)) return true;
    if (!FImpl->FReader.AtEnd()) return false;
    if (FImpl->FReadOnly && FImpl->RewrittenWhileRead()) {
        FImpl->RecordErrno(kErrorBeingRewritten, TOpening::ForReading);
        return true;
    }
    if (FImpl->FReader.EndedBeforeMoreBytes()) FImpl->FPreserve = true;
    if (FImpl->FReader.RewriteAt() >= 0 && !FImpl->FReadOnly) FImpl->CutBackRewrite();
    return true;
}

bool TTextFile::EndedBeforeMoreBytes() const noexcept { return FImpl->FReader.FoundMoreBytes(); }

void TTextFile::ReadLineLn(std::string& line) {
    if (!FImpl->OpenFor(TImpl::TMode::Reading)) return line.clear();
    FImpl->FReader.ReadLineLn(line);
}

void TTextFile::ReadIntLn(std::int32_t& value) {
    value = 0;
    if (!FImpl->OpenFor(TImpl::TMode::Reading)) return;
    FImpl->FReader.ReadInt(value);
    if (!FImpl->Pending()) FImpl->FReader.SkipLine();
}

void TTextFile::Write(std::string_view bytes) { FImpl->Write(bytes); }

std::int64_t TTextFile::LineNumber() const noexcept { return FImpl->FReader.LineNumber(); }
std::int64_t TTextFile::LastLineReached() const noexcept { return FImpl->FReader.LastLineReached(); }

void TTextFile::PreserveOnNextRewrite() noexcept { FImpl->FPreserve = true; }

void TTextFile::LoadInto(TGoodsStorage& goods, TGoodsRead& read) {
    read = TGoodsRead{};
    try {
        Reset();
        CheckIO(*this);
        ReadGoods(FImpl->FReader, goods, read);
        Eof();  // the checks at the end of the data
        CheckIO(*this);
        Close();
        CheckIO(*this);
        if (read.Utf8) PreserveOnNextRewrite();
    } catch (...) {
        // The collection lacks some of what the file holds, so the next save first keeps the file as it
        // is now; also when it exists but could not be opened, so a save never overwrites an unread register.
        PreserveOnNextRewrite();
        // Close the file; the error being raised is the one to report.
        IOResult();
        Close();
        IOResult();
        throw;
    }
}

void TTextFile::Put(std::string_view bytes) {
    Write(bytes);
    CheckIO(*this);
}

void TTextFile::SaveFrom(const TGoodsStorage& goods) {
    Rewrite();
    CheckIO(*this);
    try {
        WriteGoods(goods, *this);
    } catch (...) {
        // The new content is incomplete: drop it, and the bound file keeps what it held.
        Discard();
        throw;
    }
    Close();
    CheckIO(*this);
}
