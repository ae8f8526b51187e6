#include "Errors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "Cp1251.h"

namespace {

// The one table of error codes: each with its message and the errno values
// that map to it (ENOENT aside: code 2 for a reader, 3 for a writer).
struct TErrorCode {
    int Code;
    const char* Message;
    std::array<int, 5> Errnos;
};
constexpr TErrorCode kErrorCodes[] = {
    {2, "File not found", {}},
    {3, "Invalid filename", {ENOTDIR, ENAMETOOLONG}},
    {4, "Too many open files", {EMFILE, ENFILE}},
    {5, "File access denied", {EACCES, EPERM, EROFS, EISDIR, ENXIO}},
    {106, "Invalid numeric input", {}},
    {107, "File is being rewritten by another program", {kErrorBeingRewritten}},
    {112, "I/O error 112", {ENOSPC, EDQUOT, EFBIG}},
    {113,
     "Сохранение отменено: у реестра уже 20 копий (goods.txt.bak, goods.txt.bak.1 … goods.txt.bak.19) в его "
     "папке или, если она не принимает новых файлов, в папке кэша ~/.cache/zakromnik. Удалите ненужные копии.",
     {kErrorTooManyCopies}},
};

}  // namespace

int ErrorCodeOf(int error, TOpening opening) noexcept {
    if (error == ENOENT) return opening == TOpening::ForReading ? 2 : 3;
    for (const TErrorCode& row : kErrorCodes) {
        if (error != 0 && std::ranges::count(row.Errnos, error) != 0) return row.Code;
    }
    return 1000 + error;  // apart from the codes above and the text file's own
}

std::string EInOutError::MessageFor(int errorCode) {
    for (const TErrorCode& row : kErrorCodes) {
        if (row.Code == errorCode) return cp1251::FromUtf8(row.Message);
    }
    return "I/O error " + std::to_string(errorCode);
}
