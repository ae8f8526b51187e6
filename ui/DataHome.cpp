/*
 * Finds the user's data folder and makes it the working folder, reporting failure as text.
 */
#include "DataHome.h"

#include "FileSys.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Failure(const std::string& what, const std::string& path, int error) {
    return what + " '" + path + "': " + std::strerror(error);
}

}  // namespace

std::string DataHomeFolder() { return filesys::UserFolder("XDG_DATA_HOME", ".local/share"); }

std::string EnterFolder(const std::string& folder) {
    // MakeFolders returns the error number itself, zero for success, while chdir leaves its own in
    // errno.
    if (const int error = filesys::MakeFolders(folder)) return Failure("cannot make the folder", folder, error);
    if (::chdir(folder.c_str()) != 0) return Failure("cannot enter the folder", folder, errno);
    return {};
}
