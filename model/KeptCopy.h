// A whole copy of a file, kept under the first free name of a series
// (goods.txt.bak, goods.txt.bak.1, ...), that is never seen half made.
//
// The bytes go to a temporary first, which is synced and only then linked
// to the first name that is free: an existing file is never overwritten,
// and a kill at any moment leaves either no copy under the series' names or
// a whole one. At worst a temporary is left, which the next copy replaces.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <string>

// The name of a series' copy with the number 0, 1, 2, ...: first, then
// first.1, first.2, ...
std::string CopyNameInSeries(const std::string& first, int number);

// Copies the file at source, found as original, to the temporary (a leftover under that name is replaced), with
// the original's owner, group, mode and ACL (TakeRightsOf), then gives it
// the first free name of the series that begins with first and syncs the
// folder. Sets made to that name. Returns 0 or the errno; on failure
// nothing of the copy is left, neither the temporary nor a name of the
// series.
int KeepWholeCopy(const std::string& source, const struct stat& original, const std::string& temporary,
                  const std::string& first, std::string& made);

// Gives the whole file at path the first free name of the series as well,
// then takes its own name away and syncs the folder. 0 or the errno.
int KeepUnderFreeName(const std::string& path, const std::string& first, std::string& made);
