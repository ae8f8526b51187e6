#include "Utf8Sniff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Utf8Text.h"

namespace {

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
        if (got == 0) return checker.LooksLikeUtf8();
        for (ssize_t i = 0; i < got; ++i)
            if (!checker.Take(block[static_cast<std::size_t>(i)])) return false;
    }
}

std::string ShellQuoted(const std::string& path) {
    std::string quoted = path.starts_with('-') ? "'./" : "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
