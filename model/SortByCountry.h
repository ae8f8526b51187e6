// The register's exchange sort by country, computed in O(n log n).
#pragma once

#include "GoodsStorage.h"

// Orders the goods exactly as this exchange sort does, ties included: for i
// from 1 to n - 1, for j from i + 1 to n, exchange the goods at i and j when
// the country at i is greater. That sort is quadratic and not stable; this
// computes its result country by country. Raises only std::bad_alloc, and
// then leaves the goods as they were.
void SortGoodsByCountry(TGoodsStorage& goods);
