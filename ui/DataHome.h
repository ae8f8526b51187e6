// The register's folder for a start from the desktop menu, whose working
// folder is anything from the home folder to "/": $XDG_DATA_HOME/zakromnik,
// by default ~/.local/share/zakromnik.
#pragma once

#include <string>

// The folder's path; empty when no home folder is known.
std::string DataHomeFolder();

// Makes the folder with its missing parents, each private to the user, and
// enters it. Returns what went wrong, in words; empty on success.
std::string EnterFolder(const std::string& folder);
