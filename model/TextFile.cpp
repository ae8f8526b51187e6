#include "TextFile.h"

#include "Errors.h"
#include "TextFileSys.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---- the operating-system calls ---------------------------------------------

namespace textfile_detail {
namespace {

int PosixOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int PosixLstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int PosixFstat(int fd, struct stat* info) { return ::fstat(fd, info); }

}  // namespace

TSysCalls DefaultSysCalls() noexcept {
    return TSysCalls{&PosixOpen, &::read,     &::write,    &::fsync,  &::close,  &::rename,
                     &::unlink,  &PosixFstat, &PosixLstat, &::readlink, &::fchmod, &::fchown};
}

TSysCalls& Sys() noexcept {
    static TSysCalls calls = DefaultSysCalls();
    return calls;
}

}  // namespace textfile_detail

namespace {

using textfile_detail::Sys;

// The codes that the text file records besides those of the system.
constexpr int CodeFileNotOpen = 103;
constexpr int CodeNotOpenForInput = 104;
constexpr int CodeNotOpenForOutput = 105;
constexpr int CodeInvalidNumber = 106;

enum class TOpening { ForReading, ForWriting };

// The one translation of the system's errno values into error codes:
//
//   errno                               code   message
//   ENOENT, opening for reading          2     File not found
//   ENOENT, creating for writing         3     Invalid filename (a folder is missing)
//   ENOTDIR, ENAMETOOLONG                3     Invalid filename
//   EMFILE, ENFILE                       4     Too many open files
//   EACCES, EPERM, EROFS, EISDIR         5     File access denied
//   ENOSPC, EDQUOT, EFBIG              112     I/O error 112 (disk full)
//   any other                  1000 + errno    I/O error 10xx
//
// 1000 + errno keeps every other failure apart from the codes above and
// from the text file's own codes 103 to 106.
int ErrorCodeOf(int error, TOpening opening) {
    switch (error) {
        case ENOENT: return opening == TOpening::ForReading ? 2 : 3;
        case ENOTDIR:
        case ENAMETOOLONG: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 112;
        default: return 1000 + error;
    }
}

// Reads are made in blocks of this size: a goods file of millions of lines
// is read in a few dozen calls.
constexpr std::size_t ReadBlockSize = std::size_t{1} << 20;

// Flush keeps written text in memory while less than this is buffered. The
// new content becomes visible only at Close, so nobody can tell the
// difference, and a save of a million records (one Flush each) makes a few
// hundred write calls instead of a million. A write error that such a
// deferred write meets is recorded by the Flush or Close that makes the
// write, always before the new content could replace the bound file.
constexpr std::size_t FlushThreshold = kWriteBlockSize;

constexpr char EndOfData = 26;

bool IsBlank(unsigned char c) { return c <= 32; }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Calls that are interrupted by a signal are made again.
template <typename TCall>
auto Retrying(TCall call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

int OpenFile(const std::string& path, int flags, mode_t mode = 0) {
    return Retrying([&] { return Sys().Open(path.c_str(), flags | O_CLOEXEC, mode); });
}

// Closes a descriptor whose close result does not matter: one opened for
// reading, or one whose content is being abandoned.
void CloseQuietly(int fd) {
    if (fd >= 0) Sys().Close(fd);
}

void UnlinkQuietly(const std::string& path) {
    const int saved = errno;
    Sys().Unlink(path.c_str());
    errno = saved;
}

// Writes all bytes, continuing after short writes. Returns 0 or the errno.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = Retrying([&] { return Sys().Write(fd, data, size); });
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;  // no progress: the device takes no more
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Makes the entries of a folder durable. Returns 0 or the errno.
int SyncFolder(const std::string& folder) {
    const int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno;
    const int result = Sys().Fsync(fd) == 0 ? 0 : errno;
    CloseQuietly(fd);
    return result;
}

// Follows symbolic links to the file that is finally meant, so that a save
// replaces the link's target and keeps the link. A missing last target is
// where a new file is to be made. Returns 0 or the errno.
int ResolveLinks(std::string& path) {
    constexpr int MaxLinks = 40;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat info {};
        if (Sys().Lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = Sys().Readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
    }
    return ELOOP;
}

// The value of at most nine plain digits, which cannot overflow; false for
// anything else, which the full rules then decide.
bool ParsePlainDigits(const char* text, std::size_t size, std::int32_t& value) {
    if (size > 9) return false;
    std::uint32_t magnitude = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) - '0';
        if (digit > 9) return false;
        magnitude = magnitude * 10 + digit;
    }
    value = static_cast<std::int32_t>(magnitude);
    return true;
}

// The 32-bit value of the bytes that the number reader took, or nothing.
bool ParseNumber(const char* text, std::size_t size, std::int32_t& value) {
    if (ParsePlainDigits(text, size, value)) return true;  // nearly every quantity
    std::size_t at = 0;
    bool negative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    bool hex = false;
    if (at < size && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        hex = true;
        at += 1;
    } else if (at + 1 < size && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hex = true;
        at += 2;
    }
    if (at == size) return false;  // a sign or a marker without digits

    if (hex) {
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; at < size; ++at) {
            const char c = text[at];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else return false;
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) return false;
            pattern = (pattern << 4) | digit;
        }
        if (negative) pattern = 0u - pattern;
        value = static_cast<std::int32_t>(pattern);  // the bit pattern, two's complement
        return true;
    }

    const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
    std::int64_t magnitude = 0;
    for (; at < size; ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// The written text that waits for its write call. Unlike a string it hands
// out room at its end unfilled, so a record can be formatted right where it
// is to be written from.
class TOutBuffer {
public:
    std::size_t size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    const char* data() const noexcept { return FData.get(); }
    void clear() noexcept { FSize = 0; }
    void shrink_to_fit() noexcept {
        FData.reset();
        FSize = 0;
        FCapacity = 0;
    }
    void reserve(std::size_t capacity) {
        if (capacity > FCapacity) Grow(capacity);
    }

    // Room for size more bytes at the end; Extend then takes those that
    // were filled.
    char* Room(std::size_t size) {
        if (FCapacity - FSize < size) Grow(std::max(FSize + size, FCapacity * 2));
        return FData.get() + FSize;
    }
    void Extend(std::size_t filled) noexcept { FSize += filled; }

    void append(std::string_view text) {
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

// ---- the text file ------------------------------------------------------------

struct TTextFile::TImpl {
    enum class TMode { Closed, Reading, Writing };

    std::string FPath;
    TMode FMode = TMode::Closed;
    int FFd = -1;
    int& FCode;  // the owner's, so that CheckIO can test it inline
    std::int64_t FLine = 1;
    bool FMidLine = false;  // bytes of line FLine have been consumed
    bool FPreserve = false;

    // Reading: the bytes of the buffer from FPos to FEnd are still unread;
    // FNoMoreData tells that the file is exhausted or a byte 26 was met.
    std::vector<char> FIn;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FNoMoreData = false;
    bool FNoLoneCr = false;  // no CR before FEnd - 1 lacks an LF after it
    std::int64_t FSize = 0;  // of the file open for reading

    // Writing: the new content goes to FTempPath beside FTargetPath (the
    // bound file with its links followed); FOut holds what is not yet
    // written; FBrokenCode, once set, tells that the new content can no
    // longer be trusted.
    std::string FTargetPath;
    std::string FTempPath;
    TOutBuffer FOut;
    int FBrokenCode = 0;
    dev_t FTempDevice = 0;
    ino_t FTempInode = 0;

    explicit TImpl(int& code) : FCode(code) {}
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
            CloseQuietly(FFd);
            if (TemporaryIsOurs()) UnlinkQuietly(FTempPath);
            FOut.clear();
            FOut.shrink_to_fit();
        } else if (FMode == TMode::Reading) {
            CloseQuietly(FFd);
            FIn.clear();
            FIn.shrink_to_fit();
        }
        FFd = -1;
        FMode = TMode::Closed;
    }

    // ---- reading

    void Reset() {
        if (Pending()) return;
        Abandon();
        const int fd = OpenFile(FPath, O_RDONLY);
        if (fd < 0) return RecordErrno(errno, TOpening::ForReading);
        struct stat info {};
        if (Sys().Fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
            CloseQuietly(fd);
            return RecordErrno(error, TOpening::ForReading);
        }
        FFd = fd;
        FMode = TMode::Reading;
        FSize = static_cast<std::int64_t>(info.st_size);
        FIn.resize(ReadBlockSize);
        FPos = FEnd = 0;
        FNoMoreData = false;
        FNoLoneCr = false;
        FLine = 1;
        FMidLine = false;
    }

    bool CanRead() {
        if (Pending()) return false;
        if (FMode == TMode::Reading) return true;
        Record(FMode == TMode::Closed ? CodeFileNotOpen : CodeNotOpenForInput);
        return false;
    }

    // Makes at least one unread byte available; false at the end of the data.
    bool Fill() {
        if (FPos < FEnd) return true;
        if (FNoMoreData) return false;
        const ssize_t got = Retrying([&] { return Sys().Read(FFd, FIn.data(), FIn.size()); });
        if (got < 0) {
            RecordErrno(errno, TOpening::ForReading);
            FNoMoreData = true;
            return false;
        }
        FPos = 0;
        FEnd = static_cast<std::size_t>(got);
        if (got == 0) FNoMoreData = true;
        if (const void* stop = std::memchr(FIn.data(), EndOfData, FEnd)) {
            FEnd = static_cast<std::size_t>(static_cast<const char*>(stop) - FIn.data());
            FNoMoreData = true;
        }
        FNoLoneCr = !HasLoneCr(FIn.data(), FEnd);
        return FPos < FEnd;
    }

    // Whether some CR in the block, its last byte aside, is not followed by
    // LF. The last byte can only belong to a line whose LF lies in a later
    // block, and such a line is read the slow way anyway. One pass without
    // branches, so that it vectorises: far cheaper than a search per line.
    static bool HasLoneCr(const char* block, std::size_t size) {
        unsigned char lone = 0;
        for (std::size_t i = 0; i + 1 < size; ++i) {
            lone |= static_cast<unsigned char>((block[i] == '\r') & (block[i + 1] != '\n'));
        }
        return lone != 0;
    }

    bool Eof() {
        if (!CanRead()) return true;
        return !Fill();
    }

    // Nearly every line ends inside the buffer, and a buffer without lone
    // CRs needs no search for them: the text up to the LF, less a CR just
    // before it, is copied once, and the LF stays unread at FPos. False,
    // with nothing taken, for a line that the buffer does not end.
    bool TakeLineInBuffer(std::string& line) {
        if (FPos >= FEnd || !FNoLoneCr) return false;
        const char* from = FIn.data() + FPos;
        const void* found = std::memchr(from, '\n', FEnd - FPos);
        if (found == nullptr) return false;
        const char* lf = static_cast<const char*>(found);
        const std::size_t take = static_cast<std::size_t>(lf - from);
        line.assign(from, take > 0 && lf[-1] == '\r' ? take - 1 : take);
        FPos += take;
        if (take > 0) FMidLine = true;
        return true;
    }

    void ReadLine(std::string& line) {
        if (!CanRead()) return line.clear();
        if (TakeLineInBuffer(line)) return;
        line.clear();
        while (Fill()) {
            const char* from = FIn.data() + FPos;
            const std::size_t available = FEnd - FPos;
            const void* lf = std::memchr(from, '\n', available);
            const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : available;
            AppendWithoutCr(line, from, take);
            FPos += take;
            if (take > 0) FMidLine = true;
            if (lf) return;  // the line end stays unread
        }
    }

    // A CR is never part of a line's text: before LF it belongs to the line
    // end, alone it is left out.
    static void AppendWithoutCr(std::string& line, const char* from, std::size_t size) {
        while (size > 0) {
            const void* cr = std::memchr(from, '\r', size);
            const std::size_t part = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : size;
            line.append(from, part);
            if (!cr) return;
            from += part + 1;
            size -= part + 1;
        }
    }

    void PassLineEnd() {
        ++FPos;
        ++FLine;
        FMidLine = false;
    }

    void ReadLn() {
        if (!CanRead()) return;
        // Right after ReadLine the LF waits at FPos.
        if (FPos < FEnd && FIn[FPos] == '\n') return PassLineEnd();
        while (Fill()) {
            const char* from = FIn.data() + FPos;
            const std::size_t available = FEnd - FPos;
            if (const void* lf = std::memchr(from, '\n', available)) {
                FPos += static_cast<std::size_t>(static_cast<const char*>(lf) - from);
                return PassLineEnd();
            }
            FPos = FEnd;
            FMidLine = true;
        }
    }

    // A line that ends inside a buffer without lone CRs is taken with its
    // line end in one step; any other goes the way of ReadLine and ReadLn.
    void ReadLineLn(std::string& line) {
        if (!Pending() && FMode == TMode::Reading && TakeLineInBuffer(line)) return PassLineEnd();
        ReadLine(line);
        ReadLn();
    }

    // A quantity is nearly always a few plain digits right before CR LF or
    // LF inside the buffer; anything else goes the way of ReadInt and ReadLn.
    void ReadIntLn(std::int32_t& value) {
        if (!Pending() && FMode == TMode::Reading) {
            const char* const from = FIn.data() + FPos;
            const std::size_t available = FEnd - FPos;
            std::size_t size = 0;
            std::uint32_t magnitude = 0;
            while (size < available && size < 9) {
                const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(from[size])) - '0';
                if (digit > 9) break;
                magnitude = magnitude * 10 + digit;
                ++size;
            }
            std::size_t end = size;
            if (end < available && from[end] == '\r') ++end;
            if (size > 0 && end < available && from[end] == '\n') {
                value = static_cast<std::int32_t>(magnitude);
                FPos += end;
                return PassLineEnd();
            }
        }
        ReadInt(value);
        ReadLn();
    }

    // Skips the blanks before a number, across lines and blocks.
    void SkipBlanks() {
        while (Fill()) {
            const char* const base = FIn.data();
            std::size_t at = FPos;
            while (at < FEnd && IsBlank(static_cast<unsigned char>(base[at]))) {
                if (base[at] == '\n') {
                    ++FLine;
                    FMidLine = false;
                } else {
                    FMidLine = true;
                }
                ++at;
            }
            FPos = at;
            if (at < FEnd) return;
        }
    }

    static constexpr std::size_t MaxTaken = 32;

    void ReadInt(std::int32_t& value) {
        value = 0;
        if (!CanRead()) return;
        SkipBlanks();
        if (FPos == FEnd) return;  // end of the data (or a failed read): 0, no error
        // Nearly always the run of the number ends inside the buffer and is
        // converted where it stands; only a run that reaches the end of the
        // buffer is gathered across blocks.
        const char* const from = FIn.data() + FPos;
        const std::size_t room = std::min(FEnd - FPos, MaxTaken);
        std::size_t size = 0;
        while (size < room && !IsBlank(static_cast<unsigned char>(from[size]))) ++size;
        FMidLine = true;
        if (size == MaxTaken || size < FEnd - FPos) {
            FPos += size;
            return Convert(from, size, value);
        }
        char taken[MaxTaken];
        size = 0;
        while (size < MaxTaken && Fill() && !IsBlank(static_cast<unsigned char>(FIn[FPos]))) {
            taken[size++] = FIn[FPos++];
        }
        if (Pending()) return;
        Convert(taken, size, value);
    }

    void Convert(const char* text, std::size_t size, std::int32_t& value) {
        if (!ParseNumber(text, size, value)) {
            value = 0;
            Record(CodeInvalidNumber);
        }
    }

    // ---- writing

    // Whether the temporary name still names the file that this object
    // created. The name is fixed, so another program saving the same file
    // at the same time could have put its own file there; that one is never
    // renamed over the bound file nor removed.
    bool TemporaryIsOurs() const {
        struct stat info {};
        return Sys().Lstat(FTempPath.c_str(), &info) == 0 && info.st_dev == FTempDevice &&
               info.st_ino == FTempInode;
    }

    void Rewrite() {
        if (Pending()) return;
        Abandon();
        if (FPath.empty()) return RecordErrno(ENOENT, TOpening::ForWriting);
        FTargetPath = FPath;
        if (const int error = ResolveLinks(FTargetPath)) return RecordErrno(error, TOpening::ForWriting);

        struct stat target {};
        bool exists = false;
        if (const int error = ProbeTarget(target, exists)) return RecordErrno(error, TOpening::ForWriting);

        if (FPreserve) {
            if (exists) {
                if (const int error = KeepCopy(target)) return RecordErrno(error, TOpening::ForWriting);
            }
            FPreserve = false;
        }

        FTempPath = FTargetPath + ".tmp";
        if (Sys().Unlink(FTempPath.c_str()) != 0 && errno != ENOENT) {
            return RecordErrno(errno, TOpening::ForWriting);
        }
        const mode_t mode = exists ? (target.st_mode & 07777) : 0666;
        const int fd = OpenFile(FTempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd < 0) return RecordErrno(errno, TOpening::ForWriting);
        struct stat created {};
        int error = Sys().Fstat(fd, &created) == 0 ? 0 : errno;
        if (error == 0 && exists) {
            // The umask may have taken bits away; the new file gets the old
            // one's bits, and its owner when we may give it.
            if (geteuid() == 0) Sys().Fchown(fd, target.st_uid, target.st_gid);
            if (Sys().Fchmod(fd, mode) != 0) error = errno;
        }
        if (error != 0) {
            CloseQuietly(fd);
            UnlinkQuietly(FTempPath);
            return RecordErrno(error, TOpening::ForWriting);
        }
        FTempDevice = created.st_dev;
        FTempInode = created.st_ino;
        FFd = fd;
        FMode = TMode::Writing;
        FOut.clear();
        FOut.reserve(FlushThreshold * 2);
        FBrokenCode = 0;
        FLine = 1;
    }

    // Whether the bound file may be replaced: it must be a file that we may
    // open for writing, though it is not opened to write anything. Returns
    // 0 or the errno; a missing file is no error.
    int ProbeTarget(struct stat& target, bool& exists) {
        exists = false;
        const int fd = OpenFile(FTargetPath, O_WRONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return errno == ENOENT ? 0 : errno;
        const int result = Sys().Fstat(fd, &target) != 0 ? errno : S_ISREG(target.st_mode) ? 0 : EACCES;
        CloseQuietly(fd);
        exists = result == 0;
        return result;
    }

    // Copies the bound file, byte for byte, to the first free name of
    // goods.txt.bak, goods.txt.bak.1, ... and makes the copy durable. An
    // existing file is never overwritten. Returns 0 or the errno.
    int KeepCopy(const struct stat& target) {
        const int in = OpenFile(FTargetPath, O_RDONLY);
        if (in < 0) return errno;
        std::string copyPath;
        int out = -1;
        for (int number = 0; out < 0; ++number) {
            copyPath = CopyName(number);
            out = OpenFile(copyPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, target.st_mode & 0777);
            if (out < 0 && errno != EEXIST) {
                const int error = errno;
                CloseQuietly(in);
                return error;
            }
        }
        int error = CopyBytes(in, out);
        CloseQuietly(in);
        if (error == 0 && Sys().Fsync(out) != 0) error = errno;
        if (Sys().Close(out) != 0 && error == 0) error = errno;
        if (error == 0) error = SyncFolder(FolderOf(copyPath));
        if (error != 0) UnlinkQuietly(copyPath);
        return error;
    }

    // goods.txt.bak for the first copy, then goods.txt.bak.1, .bak.2, ...
    std::string CopyName(int number) const {
        std::string name = FTargetPath;
        name += ".bak";
        if (number > 0) {
            name += '.';
            name += std::to_string(number);
        }
        return name;
    }

    static int CopyBytes(int in, int out) {
        std::vector<char> block(ReadBlockSize);
        for (;;) {
            const ssize_t got = Retrying([&] { return Sys().Read(in, block.data(), block.size()); });
            if (got < 0) return errno;
            if (got == 0) return 0;
            if (const int error = WriteAll(out, block.data(), static_cast<std::size_t>(got))) return error;
        }
    }

    bool CanWrite() {
        if (Pending()) return false;
        if (FMode == TMode::Writing) return true;
        Record(FMode == TMode::Closed ? CodeFileNotOpen : CodeNotOpenForOutput);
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
        FOut.append(text);
        if (FOut.size() >= FlushThreshold) WriteOut();
    }

    char* WriteRoom(std::size_t most) {
        if (!CanWrite()) return nullptr;
        return FOut.Room(most);
    }

    void Written(std::size_t size) {
        FOut.Extend(size);
        if (FOut.size() >= FlushThreshold) WriteOut();
    }

    void WriteOut() {
        if (FOut.empty()) return;
        const int error = WriteAll(FFd, FOut.data(), FOut.size());
        FOut.clear();
        if (error != 0) Fail(error);
    }

    void Flush() {
        if (!CanWrite()) return;
        if (FOut.size() >= FlushThreshold) WriteOut();
    }

    void Close() {
        if (FMode == TMode::Writing && !Pending()) {
            if (FBrokenCode == 0) return Commit();
            Record(FBrokenCode);  // the new content is not put in place
        }
        Abandon();
    }

    // Puts the new content in place of the bound file: written out, synced,
    // closed and renamed over it in one step. Before the rename any failure
    // leaves the bound file as it was and removes the new one.
    void Commit() {
        WriteOut();
        if (FBrokenCode != 0) return Abandon();
        int error = 0;
        if (Sys().Fsync(FFd) != 0) error = errno;
        const int fd = FFd;
        FFd = -1;
        if (error == 0) {
            if (Sys().Close(fd) != 0) error = errno;
        } else {
            CloseQuietly(fd);
        }
        if (error == 0 && !TemporaryIsOurs()) {
            FMode = TMode::Closed;
            FOut.clear();
            return RecordErrno(EBUSY, TOpening::ForWriting);
        }
        if (error == 0 && Sys().Rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) error = errno;
        if (error != 0) {
            FMode = TMode::Closed;
            if (TemporaryIsOurs()) UnlinkQuietly(FTempPath);
            FOut.clear();
            return Record(ErrorCodeOf(error, TOpening::ForWriting));
        }
        FMode = TMode::Closed;
        FOut.clear();
        FOut.shrink_to_fit();
        // The new content is in place; a failure here means that the rename
        // itself may not survive a crash, and is reported as such.
        if (const int syncError = SyncFolder(FolderOf(FTargetPath))) RecordErrno(syncError, TOpening::ForWriting);
    }
};

TTextFile::TTextFile() : FImpl(std::make_unique<TImpl>(FCode)) {}
TTextFile::~TTextFile() = default;

void TTextFile::Assign(std::string path) {
    FImpl->Abandon();
    FImpl->FPath = std::move(path);
}

const std::string& TTextFile::Path() const noexcept { return FImpl->FPath; }

void TTextFile::Reset() { FImpl->Reset(); }
void TTextFile::Rewrite() { FImpl->Rewrite(); }
void TTextFile::Close() { FImpl->Close(); }
bool TTextFile::IsOpen() const noexcept { return FImpl->FMode != TImpl::TMode::Closed; }
void TTextFile::Discard() noexcept { FImpl->Abandon(); }

std::int64_t TTextFile::SizeWhenOpened() const noexcept {
    return FImpl->FMode == TImpl::TMode::Reading ? FImpl->FSize : 0;
}
bool TTextFile::Eof() { return FImpl->Eof(); }
void TTextFile::ReadLine(std::string& line) { FImpl->ReadLine(line); }
void TTextFile::ReadLn() { FImpl->ReadLn(); }
void TTextFile::ReadInt(std::int32_t& value) { FImpl->ReadInt(value); }
void TTextFile::ReadLineLn(std::string& line) { FImpl->ReadLineLn(line); }
void TTextFile::ReadIntLn(std::int32_t& value) { FImpl->ReadIntLn(value); }

void TTextFile::Write(std::string_view text) { FImpl->Write(text); }
void TTextFile::WriteInt(std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    FImpl->Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}
char* TTextFile::WriteRoom(std::size_t most) { return FImpl->WriteRoom(most); }
char* TTextFile::WriteRoom(std::size_t most, std::size_t& untilHandOn) {
    char* const room = FImpl->WriteRoom(most);
    const std::size_t buffered = FImpl->FOut.size();
    untilHandOn = buffered < FlushThreshold ? FlushThreshold - buffered : 0;
    return room;
}
void TTextFile::Written(const char* end) {
    FImpl->Written(static_cast<std::size_t>(end - FImpl->FOut.data()) - FImpl->FOut.size());
}
void TTextFile::WriteLn() { FImpl->Write("\r\n"); }
void TTextFile::Flush() { FImpl->Flush(); }


std::int64_t TTextFile::LineNumber() const noexcept { return FImpl->FLine; }

std::int64_t TTextFile::LastLineReached() const noexcept {
    return FImpl->FMidLine ? FImpl->FLine : FImpl->FLine - 1;
}

void TTextFile::PreserveOnNextRewrite() noexcept { FImpl->FPreserve = true; }
bool TTextFile::PreservePending() const noexcept { return FImpl->FPreserve; }

void RaiseInOutError(int code) { throw EInOutError(code); }
