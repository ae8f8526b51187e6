// Work over a long run of items, split into slices that run at once on
// threads of their own. A pass over a million goods is bound by the time a
// core waits on memory, not by the arithmetic; several cores waiting at
// once finish the pass in a fraction of the time.
#pragma once

#include <cstddef>
#include <functional>

// How many slices to cut `items` into: one per processor (at most eight),
// but none smaller than `leastPerSlice`; 1 for a short run, which then runs
// on the caller's thread alone, as a plain loop would.
std::size_t SliceCount(std::size_t items, std::size_t leastPerSlice);

// Calls work(slice, begin, end) for each of `slices` consecutive, nearly
// equal slices of [0, items), each on a thread of its own (the first on the
// caller's); returns when all are done. A slice whose thread cannot be
// started runs on the caller's thread. When slices throw, the exception of
// the first of them that threw is rethrown, after all have finished.
//
// When `alongside` is given, every slice gets a thread of its own and the
// caller's thread runs `alongside` meanwhile; its exception, if any, comes
// before the slices'.
void ForEachSlice(std::size_t items, std::size_t slices,
                  const std::function<void(std::size_t slice, std::size_t begin, std::size_t end)>& work,
                  const std::function<void()>& alongside = {});
