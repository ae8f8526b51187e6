// The register's folder for a start from the desktop menu, whose working
// folder is anything from the home folder to "/": $XDG_DATA_HOME/zakromnik,
// by default ~/.local/share/zakromnik.
#pragma once

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "UserFolders.h"

// The folder's path; empty when no home folder is known.
inline std::string DataHomeFolder() { return user_folders::UserFolder("XDG_DATA_HOME", ".local/share"); }

// Makes the folder with its missing parents, each private to the user, and
// enters it. Returns what went wrong, in words; empty on success.
inline std::string EnterFolder(const std::string& folder) {
    const int unmade = user_folders::MakeFolders(folder);
    const int error = unmade != 0 || ::chdir(folder.c_str()) == 0 ? unmade : errno;
    if (error == 0) return {};
    return (unmade != 0 ? "cannot make the folder '" : "cannot enter the folder '") + folder +
           "': " + std::strerror(error);
}
