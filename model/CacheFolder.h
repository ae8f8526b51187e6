// The user's cache folder of the register, where the copy of a goods file
// that is rewritten in place waits until the rewrite is durable:
// $XDG_CACHE_HOME/zakromnik, or ~/.cache/zakromnik when XDG_CACHE_HOME is
// unset (or not an absolute path).
#pragma once

#include <string>

namespace cache_folder {

// Sets folder to the cache folder, made with mode 0700 (its parent too)
// when missing. Returns 0 or the errno.
int Make(std::string& folder);

// The name that a copy of the file at path takes there: the file's
// absolute path with every '/' turned into '%', so that the name tells
// which register it came from ("%home%anna%goods.txt").
std::string CopyNameOf(const std::string& path);

}  // namespace cache_folder
