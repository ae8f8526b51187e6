// The storage of a register's goods: one block, position i at index i - 1.
#pragma once

#include <vector>

#include "BulkStorage.h"
#include "Good.h"

using TGoodsStorage = std::vector<TGood, TBulkAllocator<TGood>>;
