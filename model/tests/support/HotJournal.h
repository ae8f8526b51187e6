// A save that rewrites a goods file in place and dies half way, leaving its
// journal hot, as a kill or a power cut does. The folder's refusal of the
// temporary is made through the table of system calls, so no privileges
// are needed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FileSys.h"
#include "Journal.h"
#include "TextFile.h"
#include "TextFileTesting.h"

namespace hot_journal {

// In a child process: writes torn (at least 64 KiB, so that it reaches the
// file) over the file at path, and ends without tidying up. True when the
// file's journal is hot then (in the cache folder that XDG_CACHE_HOME names).
inline bool LeaveTorn(const std::string& path, const std::string& torn) {
    const pid_t child = ::fork();
    if (child == 0) {
        filesys::TSysOverride guard;
        guard.Calls().Open = [](const char* name, int flags, mode_t mode) {
            if (std::string_view(name).ends_with("goods.txt.tmp")) return errno = EACCES, -1;
            return filesys::DefaultSysCalls().Open(name, flags, mode);
        };
        TTextFile file;
        file.Assign(path);
        file.Rewrite();
        text_file_testing::WriteText(file, torn);
        std::_Exit(file.IOResult());
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           journal::IsHot(path);
}

}  // namespace hot_journal
