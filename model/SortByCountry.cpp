#include "SortByCountry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Byte by byte on unsigned values; a string that begins another is the
// smaller one.
bool CountryLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

// Counts of marked values 0..n-1 with prefix sums in O(log n).
class TMarkCounter {
public:
    explicit TMarkCounter(std::size_t n) : FTree(n + 1, 0) {}

    void Mark(std::size_t value) {
        for (std::size_t i = value + 1; i < FTree.size(); i += i & (~i + 1)) ++FTree[i];
    }

    // Marks on values in [0, end).
    std::uint32_t Before(std::size_t end) const {
        std::uint32_t sum = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += FTree[i];
        return sum;
    }

private:
    std::vector<std::uint32_t> FTree;
};

// k slots, all free at first; Take(r) occupies and returns the r-th free
// slot (0-based) in O(log k).
//
// A complete binary tree over a power of two of slots, k or more, in which
// every node holds the free slots under its left child: the slots past k
// stay free and lie after all of the k, so no rank below the free ones
// among the k ever reaches them. Take walks down once, goes right or not by
// a comparison the compiler turns into a conditional move rather than a
// branch that could only guess, and counts the slot out of every node it
// leaves to the left. It takes two levels a step: the node's and both
// children's counts have addresses that depend on the node alone, so they
// load together, and the chain of loads each waiting for the one before is
// half as long, which makes a large register's sort faster (bench/FIGURES.md).
class TFreeSlots {
public:
    explicit TFreeSlots(std::size_t k) : FLeaves(std::bit_ceil(std::max<std::size_t>(k, 1))), FLeft(FLeaves) {
        for (std::size_t v = 1; v < FLeaves; ++v)
            FLeft[v] = static_cast<std::uint32_t>(FLeaves / std::bit_floor(v) / 2);
    }

    std::size_t Take(std::size_t rank) {
        std::uint32_t remaining = static_cast<std::uint32_t>(rank);
        std::size_t v = 1;
        if (std::countr_zero(FLeaves) % 2 == 1) v = Step(v, FLeft[v], remaining);
        while (v < FLeaves) {
            const std::uint32_t here = FLeft[v];
            const std::uint32_t underLeft = FLeft[2 * v];
            const std::uint32_t underRight = FLeft[2 * v + 1];
            const std::size_t child = Step(v, here, remaining);
            v = Step(child, child % 2 == 1 ? underRight : underLeft, remaining);
        }
        return v - FLeaves;
    }

private:
    // Leaves v, whose left child has left free slots, for the child that
    // holds the remaining rank.
    std::size_t Step(std::size_t v, std::uint32_t left, std::uint32_t& remaining) {
        const bool right = remaining >= left;
        remaining -= right ? left : 0;
        FLeft[v] = left - static_cast<std::uint32_t>(!right);
        return 2 * v + static_cast<std::size_t>(right);
    }

    std::size_t FLeaves;
    std::vector<std::uint32_t> FLeft;  // FLeft[0] unused
};

// Where the exchange sort puts the goods of one country: the country's
// goods numbered 0..k-1 in the order they stand before sorting, listed in
// their new order.
//
// The exchange sort treats the goods of one country like a queue: walking
// the register from the start, a good of this country joins the queue at
// its end, and every good of a smaller country turns the queue by one, its
// front good to the back; goods of greater countries change nothing. The
// queue at the end is the country's block in the result.
//
// The queue is kept as a ring with a moving head: turning it by c moves the
// head c mod length places on, and a new good is inserted just before the
// head. Since all goods of the country are known beforehand, the insertion
// indices are replayed backwards over free slots to give every good its
// final slot in the ring.
//
// smallerBefore[t]: the goods of smaller countries before the country's
// good t; smallerInAll: the goods of smaller countries; placed: room for
// the k numbers in their new order.
void PlaceCountry(const std::uint32_t* smallerBefore, std::size_t k, std::size_t smallerInAll, std::uint32_t* placed) {
    std::vector<std::size_t> insertAt(k);
    std::size_t head = 0;
    for (std::size_t t = 0; t < k; ++t) {
        const std::size_t length = t + 1;
        insertAt[t] = head;
        // Inserted before the head, the good moves the head on by one: the
        // head was below t, so it stays below the new length (a queue of
        // one has its head at 0).
        head = t == 0 ? 0 : head + 1;
        // The goods of smaller countries between this good and the next of
        // its country (or the end), each of which turns the queue by one.
        const std::size_t upToNext = t + 1 < k ? smallerBefore[t + 1] : smallerInAll;
        head += (upToNext - smallerBefore[t]) % length;
        if (head >= length) head -= length;
    }

    std::vector<std::uint32_t> ring(k);
    TFreeSlots slots(k);
    for (std::size_t t = k; t-- > 0;) ring[slots.Take(insertAt[t])] = static_cast<std::uint32_t>(t);

    // The queue from its head round to the slot before it.
    std::copy(ring.begin() + static_cast<std::ptrdiff_t>(head), ring.end(), placed);
    std::copy(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(head), placed + (k - head));
}

// For each good the rank of its country in increasing country order, and
// the number of distinct countries.
std::size_t RankCountries(const TGoodsStorage& goods, std::vector<std::uint32_t>& rankOf) {
    std::unordered_map<std::string_view, std::uint32_t> numberOf;
    std::vector<std::string_view> distinct;
    for (std::size_t p = 0; p < goods.size(); ++p) {
        const auto [entry, isNew] = numberOf.try_emplace(goods[p].Country(), distinct.size());
        if (isNew) distinct.push_back(entry->first);
        rankOf[p] = entry->second;
    }
    std::vector<std::uint32_t> byCountry(distinct.size());
    std::iota(byCountry.begin(), byCountry.end(), std::uint32_t{0});
    std::sort(byCountry.begin(), byCountry.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CountryLess(distinct[a], distinct[b]); });
    std::vector<std::uint32_t> rank(distinct.size());
    for (std::size_t r = 0; r < rank.size(); ++r) rank[byCountry[r]] = static_cast<std::uint32_t>(r);
    for (std::uint32_t& country : rankOf) country = rank[country];
    return distinct.size();
}

}  // namespace

void SortGoodsByCountry(TGoodsStorage& goods) {
    const std::size_t n = goods.size();
    if (n < 2) return;
    std::vector<std::uint32_t> rankOf(n);
    const std::size_t m = RankCountries(goods, rankOf);

    // The goods country by country, each country's in the order they stand
    // now, and beside each the goods of smaller countries before it: one
    // pass that reads the goods in order and writes each country's in order.
    std::vector<std::size_t> blockStart(m + 1, 0);
    for (const std::uint32_t rank : rankOf) ++blockStart[rank + 1];
    std::partial_sum(blockStart.begin(), blockStart.end(), blockStart.begin());
    TGoodsStorage blocks(n);
    std::vector<std::uint32_t> smallerBefore(n);
    {
        std::vector<std::size_t> fill(blockStart.begin(), blockStart.end() - 1);
        TMarkCounter seen(m);
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t at = fill[rankOf[p]]++;
            blocks[at] = goods[p];
            smallerBefore[at] = seen.Before(rankOf[p]);
            seen.Mark(rankOf[p]);
        }
    }

    // Each country's order within its block.
    std::vector<std::uint32_t> placed(n);
    for (std::size_t r = 0; r < m; ++r) {
        const std::size_t begin = blockStart[r];
        PlaceCountry(smallerBefore.data() + begin, blockStart[r + 1] - begin, begin, placed.data() + begin);
    }

    // Everything that can fail has run. The goods are put back in their order,
    // each read from its country's block, written in the collection's order.
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t at = blockStart[r]; at < blockStart[r + 1]; ++at)
            goods[at] = blocks[blockStart[r] + placed[at]];
    }
}
