// The register's folder for a start from the desktop menu, whose working folder may be anything:
// $XDG_DATA_HOME/zakromnik, by default ~/.local/share/zakromnik.
#pragma once

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "UserFolders.h"

// The folder's path; empty when no home folder is known.
inline std::string DataHomeFolder() { return user_folders::UserFolder("XDG_DATA_HOME", ".local/share"); }

// Makes the folder and its missing parents, private to the user, and enters it; returns what failed, or empty.
inline std::string EnterFolder(const std::string& folder) {
    const int unmade = user_folders::MakeFolders(folder);
    const int error = unmade != 0 || ::chdir(folder.c_str()) == 0 ? unmade : errno;
    if (error == 0) return {};
    return (unmade != 0 ? "cannot make the folder '" : "cannot enter the folder '") + folder +
           "': " + std::strerror(error);
}
