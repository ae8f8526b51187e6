/*
 * Judges a file's encoding by feeding its bytes through one checker until a refusal or the end,
 * and separately quotes paths for a shell.
 */
#include "Utf8Sniff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "FileSys.h"
#include "Utf8Text.h"

namespace {

bool RegularFileIsUtf8(int fd) {
    // Lives across all blocks, so a character split at a 64 KiB boundary is still judged whole.
    TUtf8Checker checker;
    std::vector<unsigned char> block(std::size_t{64} << 10);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0 && checker.LooksLikeUtf8();
        for (ssize_t i = 0; i < got; ++i)
            if (!checker.Take(block[static_cast<std::size_t>(i)])) return false;
    }
}

}  // namespace

bool LooksLikeUtf8(const std::string& path) {
    const int fd = filesys::OpenRegular(path, O_RDONLY);
    const bool utf8 = fd >= 0 && RegularFileIsUtf8(fd);
    if (fd >= 0) ::close(fd);
    return utf8;
}

std::string ShellQuoted(const std::string& path) {
    std::string quoted = path.starts_with('-') ? "'./" : "'";
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
