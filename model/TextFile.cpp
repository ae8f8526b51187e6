#include "TextFile.h"

#include "Errors.h"
#include "FileSys.h"
#include "Journal.h"

#include <fcntl.h>
#include <cerrno>

void TTextFile::Record(int code) noexcept {
    if (FCode == 0) FCode = code;
}

void TTextFile::Discard() noexcept {
    if (FMode == TMode::Writing) FSave.Abandon();
    if (FMode == TMode::Reading) {
        if (FReader.ReadWhole()) FSave.RememberChecksum(FReader.Checksum());
        FReader.Close();
    }
    FMode = TMode::Closed;
}

// O_NONBLOCK: a FIFO would block the open until a writer came; it is then refused, as a device is.
void TTextFile::Reset() {
    if (Pending()) return;
    Discard();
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
int TTextFile::CompleteRewrite(int fd) {
    if (!journal::SealedBlock(fd, false)) return filesys::Rewind(fd);
    const int error = FReadOnly ? EACCES : ChangeOpenedFile(&journal::Recover);
    if (error == EACCES || error == EPERM) return kErrorBeingRewritten;
    return error != 0 ? error : filesys::Rewind(fd);
}

// Runs change on the file opened for writing when it is still the one opened for reading,
// and takes its status after. 0 or the errno.
template <class TChange>
int TTextFile::ChangeOpenedFile(TChange change) {
    struct stat info {};
    const int writer = filesys::OpenRegular(FSave.TargetPath(), O_RDWR, &info);
    if (writer < 0) return errno;
    int error = info.st_ino == FOpened.st_ino && info.st_dev == FOpened.st_dev ? change(writer) : EBUSY;
    if (error == 0 && filesys::Sys().Fstat(writer, &FOpened) != 0) error = errno;
    filesys::CloseQuietly(writer);
    return error;
}

// A rewrite in place never sealed is cut back to the old content, unless the reader may not write.
void TTextFile::CutBackRewrite() {
    const auto at = static_cast<off_t>(FReader.RewriteAt());
    if (ChangeOpenedFile([at](int fd) { return journal::Cut(fd, at); }) == 0) {
        FSave.Remember(TFileIdentity::Of(FOpened));
    }
}

// Whether a reader that may not write saw the file change: a rewrite in place started or continued.
bool TTextFile::RewrittenWhileRead() {
    struct stat now {};
    return filesys::Sys().Fstat(FReader.Fd(), &now) != 0 ||
           !TFileIdentity::Of(now).SameStatus(TFileIdentity::Of(FOpened));
}

// Whether the file is open in the mode; records why not.
bool TTextFile::OpenFor(TMode mode) {
    if (Pending()) return false;
    if (FMode == mode) return true;
    const int wrongMode = mode == TMode::Reading ? kCodeNotOpenForInput : kCodeNotOpenForOutput;
    Record(FMode == TMode::Closed ? kCodeFileNotOpen : wrongMode);
    return false;
}

void TTextFile::Rewrite() {
    if (Pending()) return;
    Discard();
    if (const int error = FSave.Begin(FPath, FPreserve)) return RecordErrno(error, TOpening::ForWriting);
    FMode = TMode::Writing;
    FBrokenCode = 0;
}

// A failed write spoils the new content even when the caller clears the code: Close then abandons it.
void TTextFile::Write(std::string_view bytes) {
    if (!OpenFor(TMode::Writing) || bytes.empty()) return;
    const int error = FSave.Write(bytes.data(), bytes.size());
    if (error == 0) return;
    if (FBrokenCode == 0) FBrokenCode = ErrorCodeOf(error, TOpening::ForWriting);
    Record(FBrokenCode);
}

// Puts the new content in place; any failure before the save's rename leaves the bound file as it was.
void TTextFile::Close() {
    if (FMode == TMode::Writing && !Pending()) {
        Record(FBrokenCode);
        if (!Pending()) {
            const int error = FSave.Commit();
            FMode = TMode::Closed;
            if (error != 0) RecordErrno(error, TOpening::ForWriting);
        }
    }
    Discard();
}

void TTextFile::Assign(std::string path) {
    Discard();
    FSave.Unbind();
    FPath = std::move(path);
}

void TTextFile::ReadOnly() noexcept { FReadOnly = true; }
void TTextFile::RemoveLeftTemporary() {
    if (FSave.Bind(FPath) != 0) return;
    struct stat info {};
    const std::string temporary = FSave.TargetPath() + ".tmp";
    if (filesys::Sys().Lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode)) filesys::UnlinkQuietly(temporary);
}

// A load that ends at a byte 26 with more of the file after it has not read the whole file:
// the next save keeps the file aside first.
bool TTextFile::Eof() {
    if (!OpenFor(TMode::Reading)) return true;
    if (!FReader.AtEnd()) return false;
    if (FReadOnly && RewrittenWhileRead()) {
        RecordErrno(kErrorBeingRewritten, TOpening::ForReading);
        return true;
    }
    if (FReader.EndedBeforeMoreBytes()) FPreserve = true;
    if (FReader.RewriteAt() >= 0 && !FReadOnly) CutBackRewrite();
    return true;
}

bool TTextFile::EndedBeforeMoreBytes() const noexcept { return FReader.FoundMoreBytes(); }

void TTextFile::ReadLineLn(std::string& line) {
    if (!OpenFor(TMode::Reading)) return line.clear();
    FReader.ReadLineLn(line);
}

void TTextFile::ReadIntLn(std::int32_t& value) {
    value = 0;
    if (!OpenFor(TMode::Reading)) return;
    FReader.ReadInt(value);
    if (!Pending()) FReader.SkipLine();
}

std::int64_t TTextFile::LineNumber() const noexcept { return FReader.LineNumber(); }
std::int64_t TTextFile::LastLineReached() const noexcept { return FReader.LastLineReached(); }

void TTextFile::PreserveOnNextRewrite() noexcept { FPreserve = true; }

void TTextFile::LoadInto(TGoodsStorage& goods, TGoodsRead& read) {
    read = TGoodsRead{};
    try {
        Reset();
        CheckIO(*this);
        ReadGoods(FReader, goods, read);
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
