// The crash test's saver: builds the registers A and B in memory and saves
// them in turn, B first, to the goods file named by its argument, until it
// is killed. It writes one byte to its standard output when it is about to
// start the first save ('r') and one after every completed save ('s');
// a failed save writes 'e' and its message to standard error, and ends it.
#include <cstdio>
#include <unistd.h>

#include "CrashRegister.h"
#include "Errors.h"
#include "TextFile.h"

namespace {

void Tell(char what) {
    while (::write(STDOUT_FILENO, &what, 1) < 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: crash_saver GOODS_FILE\n");
        return 2;
    }
    const auto a = crash_register::Make('A');
    const auto b = crash_register::Make('B');
    TTextFile file;
    file.Assign(argv[1]);
    Tell('r');
    for (bool nextIsB = true;; nextIsB = !nextIsB) {
        try {
            (nextIsB ? *b : *a).SaveToFile(file);
        } catch (const Exception& error) {
            Tell('e');
            std::fprintf(stderr, "crash_saver: the save failed: %s\n", error.Message().c_str());
            return 1;
        }
        Tell('s');
    }
}
