// The user's cache folder of the register, where the journal of a goods
// file rewritten in place waits until the rewrite is durable, and where the
// copies go that a read-only folder refuses: $XDG_CACHE_HOME/zakromnik, or
// ~/.cache/zakromnik when XDG_CACHE_HOME is unset (or not an absolute path).
#pragma once

#include <string>

namespace cache_folder {

// Sets folder to the cache folder's path, without making it. 0 or the errno.
int Locate(std::string& folder);

// Sets folder to the cache folder, made with mode 0700 (its parent too)
// when missing. Returns 0 or the errno.
int Make(std::string& folder);

// The file's absolute path, its folder's links resolved: one register
// always gets the same name, however it was reached.
std::string AbsolutePathOf(const std::string& path);

// The name that the files of the register at path take there: a digest of
// its absolute path, then the path's end with every '/' turned into '%'
// ("5c0f...e2-%srv%shop%goods.txt"). Short whatever the path's length, and
// distinct for distinct paths.
std::string NameOf(const std::string& path);

}  // namespace cache_folder
