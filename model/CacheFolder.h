// The user's cache folder, $XDG_CACHE_HOME/zakromnik (~/.cache/zakromnik by
// default), where the journal of a rewrite in place waits and where the
// copies go that a read-only folder refuses.
#pragma once

#include <string>

namespace cache_folder {

// Sets folder to the cache folder's path, without making it. 0 or the errno.
int Locate(std::string& folder);

// Sets folder to the cache folder, made private to the user when missing.
// 0 or the errno.
int Make(std::string& folder);

// The file's absolute path, its folder's links resolved: one register
// always gets the same name, however it was reached.
std::string AbsolutePathOf(const std::string& path);

// The name of the register's files there: a digest of its absolute path,
// then the path's end with each '/' as '%'. Bounded in length, and
// distinct for distinct paths.
std::string NameOf(const std::string& path);

}  // namespace cache_folder
