// The register's folder for a start from the desktop menu, where the
// launcher's working folder is anything from the home folder to "/": the
// user's data folder, $XDG_DATA_HOME/zakromnik, by default
// ~/.local/share/zakromnik.
#pragma once

#include <string>

// The folder's path; empty when neither XDG_DATA_HOME, HOME nor the user's
// entry in the password database names an absolute folder.
std::string DataHomeFolder();

// Makes the folder, with its missing parents (each private to the user, as
// data folders are), and makes it the current folder. On failure, returns
// what went wrong, in words; empty on success.
std::string EnterFolder(const std::string& folder);
