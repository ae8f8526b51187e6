// The user's own folders as the XDG base directories name them, and a register's names in the cache folder.
#pragma once

#include <string>

namespace user_folders {

// $variable/zakromnik when absolute, else home/fallback/zakromnik (home from HOME or the password entry), else empty.
std::string UserFolder(const char* variable, const char* fallback);

// Makes the folder and its missing parents, private to the user. 0 or errno.
int MakeFolders(const std::string& folder);

// The register's file in the cache folder of XDG_CACHE_HOME: a digest of its absolute path (links of its folder
// resolved), the path's end with '/' as '%', then suffix. Empty without a cache folder.
std::string CacheFileOf(const std::string& path, const std::string& suffix);
// The same, with the cache folder made when missing. 0 or the errno.
int MakeCacheFileOf(const std::string& path, const std::string& suffix, std::string& file);

}  // namespace user_folders
