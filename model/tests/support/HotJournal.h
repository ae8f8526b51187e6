// A save that rewrites a goods file in place and dies part way, as a kill
// or a power cut does: before its rewrite is sealed, or after the seal (the
// first fsync of the commit) or after the copy to the front (the second).
// The folder's refusal of the temporary is made through the table of system
// calls, so no privileges are needed.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ChildProcess.h"
#include "FileSys.h"
#include "Journal.h"
#include "TextFile.h"
#include "TextFileTesting.h"

namespace hot_journal {

enum class TStop { BeforeSeal, AfterSeal, AfterCopy };

inline int FsyncsLeft = 0;

// In a child process: starts to save content over the file at path in
// place, and ends without tidying up where stop says. True when the child
// got there.
inline bool LeaveCutShort(const std::string& path, const std::string& content, TStop stop) {
    return child_process::RunForked([&] {
               filesys::TSysOverride guard;
               guard.Calls().Open = [](const char* name, int flags, mode_t mode) {
                   if (std::string_view(name).ends_with("goods.txt.tmp")) return errno = EACCES, -1;
                   return filesys::DefaultSysCalls().Open(name, flags, mode);
               };
               FsyncsLeft = stop == TStop::AfterSeal ? 1 : 2;
               guard.Calls().Fsync = [](int fd) {
                   const int result = filesys::DefaultSysCalls().Fsync(fd);
                   if (--FsyncsLeft == 0) std::_Exit(0);
                   return result;
               };
               TTextFile file;
               file.Assign(path);
               file.Rewrite();
               text_file_testing::WriteText(file, content);
               if (stop == TStop::BeforeSeal) std::_Exit(file.IOResult());
               file.Close();
               std::_Exit(3);  // the commit went through the fsync that was to end it
           }) == 0;
}

// Whether the file at path holds a sealed rewrite that is yet to be completed.
inline bool IsSealed(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool sealed = fd >= 0 && journal::SealedBlock(fd, true).has_value();
    if (fd >= 0) ::close(fd);
    return sealed;
}

}  // namespace hot_journal
