// The crash test's saver: builds the registers A and B in memory once, then
// for every 'A' or 'B' read from its standard input forks a saving process,
// which saves them in turn, the one read first, to the goods file named by
// the argument until it is killed. Building 400,000 goods takes longer than a save, and
// much longer under the sanitizers; forked savers start at once.
//
// Reports on standard output, one byte each: the saving process writes 'r'
// and its process id (a native int) when it starts, and 's' after every
// completed save; when it has ended, this process writes 'k'. A failed save
// writes 'e' and its message to standard error. End of input ends it.
//
// With --keep-copy every save first keeps the file as it is aside
// (goods.txt.bak, .bak.1, ...), as the first save after a failed load does.
// With --in-place the folder refuses the temporary (through the table of
// system calls), so every save rewrites the file in place under its journal.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "CrashRegister.h"
#include "Errors.h"
#include "FileSys.h"
#include "TextFile.h"
#include "support/ChildProcess.h"

namespace {

void Tell(const void* bytes, std::size_t size) {
    if (::write(STDOUT_FILENO, bytes, size) != static_cast<ssize_t>(size)) std::_Exit(3);
}

void Tell(char what) { Tell(&what, 1); }

[[noreturn]] void SaveInTurnForever(const TGoods& first, const TGoods& second, const char* path, bool keepCopy) {
    const int pid = static_cast<int>(::getpid());
    Tell('r');
    Tell(&pid, sizeof pid);
    TTextFile file;
    file.Assign(path);
    for (bool nextIsFirst = true;; nextIsFirst = !nextIsFirst) {
        try {
            if (keepCopy) file.PreserveOnNextRewrite();
            (nextIsFirst ? first : second).SaveToFile(file);
        } catch (const Exception& error) {
            Tell('e');
            std::fprintf(stderr, "crash_saver: the save failed: %s\n", error.Message().c_str());
            std::_Exit(1);
        }
        Tell('s');
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view option = argc == 3 ? argv[2] : "";
    const bool keepCopy = option == "--keep-copy";
    if (argc != 2 && !keepCopy && option != "--in-place") {
        std::fprintf(stderr, "usage: crash_saver GOODS_FILE [--keep-copy | --in-place]\n");
        return 2;
    }
    filesys::TSysOverride refusal;
    if (option == "--in-place") {
        refusal.Calls().Open = [](const char* path, int flags, mode_t mode) {
            if (std::string_view(path).ends_with("goods.txt.tmp")) return errno = EACCES, -1;
            return filesys::DefaultSysCalls().Open(path, flags, mode);
        };
    }
    const auto a = crash_register::Make('A');
    const auto b = crash_register::Make('B');
    for (char command = 0; ::read(STDIN_FILENO, &command, 1) == 1;) {
        if (command != 'A' && command != 'B') continue;
        auto saver = child_process::TChild::Fork([&] {
            if (command == 'A') SaveInTurnForever(*a, *b, argv[1], keepCopy);
            SaveInTurnForever(*b, *a, argv[1], keepCopy);
        });
        if (!saver.Started()) return 3;
        saver.Wait();
        Tell('k');
    }
    return 0;
}
