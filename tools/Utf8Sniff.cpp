#include "Utf8Sniff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Checks UTF-8 a byte at a time, across the blocks of a file: the shortest
// form only, no surrogates, nothing above U+10FFFF.
class TUtf8Checker {
public:
    // False once the bytes so far cannot be UTF-8.
    bool Take(unsigned char byte) noexcept {
        if (FPending > 0) return TakeContinuation(byte);
        if (byte < 0x80) return true;
        FMultiByte = true;
        FLow = 0x80;
        FHigh = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            FPending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            FPending = 2;
            if (byte == 0xE0) FLow = 0xA0;   // shorter forms exist
            if (byte == 0xED) FHigh = 0x9F;  // surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            FPending = 3;
            if (byte == 0xF0) FLow = 0x90;
            if (byte == 0xF4) FHigh = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        return true;
    }

    bool EndedWithMultiByte() const noexcept { return FPending == 0 && FMultiByte; }

private:
    bool TakeContinuation(unsigned char byte) noexcept {
        if (byte < FLow || byte > FHigh) return false;
        FLow = 0x80;
        FHigh = 0xBF;
        --FPending;
        return true;
    }

    int FPending = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    bool FMultiByte = false;
};

class TDescriptor {
public:
    explicit TDescriptor(int fd) noexcept : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) ::close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const noexcept { return FFd; }

private:
    int FFd;
};

}  // namespace

bool LooksLikeUtf8(const std::string& path) {
    const TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    TUtf8Checker checker;
    std::vector<unsigned char> block(std::size_t{64} << 10);
    for (;;) {
        const ssize_t got = ::read(file.Get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return checker.EndedWithMultiByte();
        for (ssize_t i = 0; i < got; ++i)
            if (!checker.Take(block[static_cast<std::size_t>(i)])) return false;
    }
}

std::string ShellQuoted(const std::string& path) {
    std::string quoted = path.starts_with('-') ? "'./" : "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
