#include "SortByCountry.h"

#include "CountryTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// Byte by byte on unsigned values; a string that begins another is the
// smaller one.
bool CountryLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

// The set bits of a word counted byte by byte: byte i of the result holds
// the set bits of bytes 0 to i. Inline, where the standard's popcount is a
// call on a processor the build may not assume to have the instruction.
std::uint64_t MembersUpToEachByte(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return word * 0x0101010101010101u;
}

unsigned Members(std::uint64_t word) { return static_cast<unsigned>(MembersUpToEachByte(word) >> 56); }

// A set of the register's positions with the count of its members before
// any position: a bit a position, and for each word of bits the members
// before it. Positions come in as a country's whole list, in increasing
// order. A list long against the words (a register of few countries has
// only such lists) is counted into the words' counts in one pass over
// them; a short one goes into a Fenwick tree over the words, which the
// counts take in at the next long list. Against a Fenwick tree for all,
// this and the free slots in words pay together (see bench/FIGURES.md).
class TMarkedPositions {
public:
    explicit TMarkedPositions(std::size_t n) : FBits(n / 64 + 1, 0), FBefore(FBits.size(), 0) {}

    // Members below position.
    std::uint32_t Before(std::uint32_t position) const {
        const std::size_t word = position / 64;
        const std::uint64_t below = (std::uint64_t{1} << (position % 64)) - 1;
        std::uint32_t sum = FBefore[word] + Members(FBits[word] & below);
        if (!FLater.empty()) {
            for (std::size_t v = word; v > 0; v -= v & (~v + 1)) sum += FLater[v];
        }
        return sum;
    }

    void Add(const std::uint32_t* positions, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) FBits[positions[i] / 64] |= std::uint64_t{1} << (positions[i] % 64);
        if (count * static_cast<std::size_t>(std::bit_width(FBits.size())) > FBits.size()) {
            if (FLater.empty()) {
                CountIn(positions, count);
            } else {
                Recount();
            }
            return;
        }
        if (FLater.empty()) FLater.assign(FBits.size() + 1, 0);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t v = positions[i] / 64 + 1; v < FLater.size(); v += v & (~v + 1)) ++FLater[v];
        }
    }

private:
    // Each word gains the members listed in the words before it: the listed
    // members of each word are counted first, then summed in one pass.
    void CountIn(const std::uint32_t* positions, std::size_t count) {
        FListed.resize(FBits.size());
        for (std::size_t i = 0; i < count; ++i) ++FListed[positions[i] / 64];
        std::uint32_t below = 0;
        for (std::size_t word = 0; word < FBits.size(); ++word) {
            FBefore[word] += below;
            below += FListed[word];
            FListed[word] = 0;
        }
    }

    void Recount() {
        std::uint32_t below = 0;
        for (std::size_t word = 0; word < FBits.size(); ++word) {
            FBefore[word] = below;
            below += Members(FBits[word]);
        }
        FLater.clear();
    }

    std::vector<std::uint64_t> FBits;
    std::vector<std::uint32_t> FBefore;
    std::vector<std::uint32_t> FListed;  // CountIn's count of each word, 0 between calls
    // Members added since the counts: FLater[w + 1] covers word w; empty
    // when there are none.
    std::vector<std::uint32_t> FLater;
};

// For each byte value and rank, the bit of the byte that is its member of
// that rank (0-based), 8 when it has no such member.
constexpr std::size_t kByteValues = 256;
constexpr std::array<std::uint8_t, 8 * kByteValues> kMemberInByte = [] {
    std::array<std::uint8_t, 8 * kByteValues> table{};
    for (std::size_t byte = 0; byte < kByteValues; ++byte) {
        std::size_t rank = 0;
        for (std::size_t r = 0; r < 8; ++r) table[r * kByteValues + byte] = 8;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (((byte >> bit) & 1) != 0) table[rank++ * kByteValues + byte] = static_cast<std::uint8_t>(bit);
        }
    }
    return table;
}();

// The bit of the word that is its member of the given rank (0-based); the
// word has more members than that. Without a branch that could only guess:
// the bytes whose running count stays at or below the rank are counted in
// one subtraction of all eight at once, and that count is the byte that
// holds the member.
unsigned MemberOfRank(std::uint64_t word, std::uint32_t rank) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t upTo = MembersUpToEachByte(word);
    // Every byte count is 64 at most, so no subtraction borrows from the
    // byte beyond it.
    const std::uint64_t atOrBelow = (((rank * kOnes) | kHigh) - upTo) & kHigh;
    const auto shift = static_cast<unsigned>((((atOrBelow >> 7) * kOnes) >> 56) * 8);
    const auto before = static_cast<std::uint32_t>(((upTo << 8) >> shift) & 0xFF);
    return shift + kMemberInByte[std::size_t{rank - before} * kByteValues + ((word >> shift) & 0xFF)];
}

// k slots, all free at first; Take(r) occupies and returns the r-th free
// slot (0-based) in O(log k).
//
// The slots are bits of 64-bit words, a set bit a free slot; over the words
// stands a complete binary tree over a power of two of words, in which
// every node holds the free slots under its left child. The slots past k
// stay free and lie after all of the k, so no rank below the free ones
// among the k ever reaches them. Take walks down the tree to the word,
// goes right or not by a comparison the compiler turns into a conditional
// move rather than a branch that could only guess, counts the slots out of
// every node it leaves to the left, and picks the slot within the word. It
// takes two levels a step: the node's and both children's counts have
// addresses that depend on the node alone, so they load together, and the
// chain of loads each waiting for the one before is half as long. The
// tree of a country of 50,000 goods takes 4 KB, which the fastest cache
// holds (see bench/FIGURES.md).
class TFreeSlots {
public:
    explicit TFreeSlots(std::size_t k)
        : FWords(std::bit_ceil(std::max<std::size_t>((k + 63) / 64, 1))),
          FLeft(FWords),
          FFree(FWords, ~std::uint64_t{0}) {
        for (std::size_t v = 1; v < FWords; ++v)
            FLeft[v] = static_cast<std::uint32_t>(64 * (FWords / std::bit_floor(v) / 2));
    }

    std::size_t Take(std::size_t rank) {
        auto remaining = static_cast<std::uint32_t>(rank);
        std::size_t v = 1;
        if (std::countr_zero(FWords) % 2 == 1) v = Step(v, FLeft[v], remaining);
        while (v < FWords) {
            const std::uint32_t here = FLeft[v];
            const std::uint32_t underLeft = FLeft[2 * v];
            const std::uint32_t underRight = FLeft[2 * v + 1];
            const std::size_t child = Step(v, here, remaining);
            v = Step(child, child % 2 == 1 ? underRight : underLeft, remaining);
        }
        const std::size_t word = v - FWords;
        const unsigned bit = MemberOfRank(FFree[word], remaining);
        FFree[word] &= ~(std::uint64_t{1} << bit);
        return 64 * word + bit;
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

    std::size_t FWords;
    std::vector<std::uint32_t> FLeft;  // FLeft[0] unused
    std::vector<std::uint64_t> FFree;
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
// the k numbers in their new order; insertAt: room for k numbers.
void PlaceCountry(const std::uint32_t* smallerBefore, std::size_t k, std::size_t smallerInAll, std::uint32_t* insertAt,
                  std::uint32_t* placed) {
    std::size_t head = 0;
    for (std::size_t t = 0; t < k; ++t) {
        const std::size_t length = t + 1;
        insertAt[t] = static_cast<std::uint32_t>(head);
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

    // The ring's slots, filled from the last good back; then the queue from
    // its head round to the slot before it.
    TFreeSlots slots(k);
    for (std::size_t t = k; t-- > 0;) {
        const std::size_t slot = slots.Take(insertAt[t]);
        placed[slot >= head ? slot - head : slot + (k - head)] = static_cast<std::uint32_t>(t);
    }
}

// The goods' positions: an array as long as the register. A register holds
// fewer than 2^31 goods, which leaves the top bit of each number free for
// a mark.
using TPositions = std::vector<std::uint32_t>;
constexpr std::uint32_t kMark = std::uint32_t{1} << 31;

// The goods' positions country by country, the countries in increasing
// order and each country's goods in the order they stand; returns where
// each country's block starts, and the end. Every good's country is looked
// up twice in the table of countries, once to count and once to place,
// rather than its number kept in a second array as long as the register:
// the sort's memory beyond the goods is this one array.
std::vector<std::size_t> PositionsByCountry(const TGoodsStorage& goods, TPositions& positions) {
    TCountryTable table;
    std::vector<std::size_t> counts;
    for (const TGood& good : goods) {
        const std::uint32_t number = table.Number(good);
        if (number == counts.size()) counts.push_back(0);
        ++counts[number];
    }
    const std::vector<std::string_view>& distinct = table.Countries();
    std::vector<std::uint32_t> byCountry(distinct.size());
    std::iota(byCountry.begin(), byCountry.end(), std::uint32_t{0});
    std::sort(byCountry.begin(), byCountry.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CountryLess(distinct[a], distinct[b]); });
    std::vector<std::size_t> blockStart(distinct.size() + 1, 0);
    std::vector<std::size_t> fill(distinct.size());
    for (std::size_t r = 0; r < byCountry.size(); ++r) {
        fill[byCountry[r]] = blockStart[r];
        blockStart[r + 1] = blockStart[r] + counts[byCountry[r]];
    }
    for (std::size_t p = 0; p < goods.size(); ++p)
        positions[fill[table.Number(goods[p])]++] = static_cast<std::uint32_t>(p);
    return blockStart;
}

// Moves the goods so that position i holds the good that stood at from[i],
// each good once, following the permutation's cycles; from is used up.
//
// A cycle is a chain of loads each waiting for the one before, and on a
// large register every one of them misses the caches. So several walkers
// go at once, each from a start of its own: a walker moves the goods
// along its cycle until the good it needs is one that a start held, which
// that start's walker put aside. Walkers on one cycle split it between
// them; a walker alone on its cycle ends where it began. On a large
// register this pays many times over (see bench/FIGURES.md).
class TPermutation {
public:
    TPermutation(TGoodsStorage& goods, TPositions& from) : FGoods(goods), FFrom(from) {}

    void Apply() {
        std::uint32_t next = 0;
        for (;;) {
            std::size_t walkers = 0;
            for (; next < FFrom.size() && walkers < kWalkers; ++next) {
                if (FFrom[next] != next) Start(walkers++, next);
            }
            if (walkers == 0) return;
            Walk(walkers);
            for (std::size_t w = 0; w < walkers; ++w) FFrom[FWalkers[w].Start] = FWalkers[w].Start;
        }
    }

private:
    static constexpr std::size_t kWalkers = 64;

    struct TWalker {
        std::uint32_t Start = 0;
        std::uint32_t At = 0;      // the position to fill next
        std::uint32_t Source = 0;  // where its good stands
        TGood Carried;             // the good that stood at Start
    };

    // A start's number is marked and names its walker, until the round ends.
    void Start(std::size_t w, std::uint32_t at) {
        TWalker& walker = FWalkers[w];
        walker.Start = at;
        walker.At = at;
        walker.Source = FFrom[at];
        walker.Carried = FGoods[at];
        FFrom[at] = kMark | static_cast<std::uint32_t>(w);
    }

    // A step of each walker in turn, so that their loads overlap. A walker
    // that has ended keeps the good it put aside until the round ends.
    void Walk(std::size_t walkers) {
        std::size_t active[kWalkers];
        std::iota(active, active + walkers, std::size_t{0});
        while (walkers > 0) {
            for (std::size_t i = 0; i < walkers;) {
                if (Step(FWalkers[active[i]])) {
                    ++i;
                } else {
                    active[i] = active[--walkers];
                }
            }
        }
    }

    // Fills one position; false when the walker has met a start.
    bool Step(TWalker& walker) {
        const std::uint32_t source = walker.Source;
        const std::uint32_t beyond = FFrom[source];
        if ((beyond & kMark) != 0) {
            FGoods[walker.At] = FWalkers[beyond & ~kMark].Carried;
            if (walker.At != walker.Start) FFrom[walker.At] = walker.At;
            return false;
        }
        FGoods[walker.At] = FGoods[source];
        if (walker.At != walker.Start) FFrom[walker.At] = walker.At;
        walker.At = source;
        walker.Source = beyond;
        return true;
    }

    TGoodsStorage& FGoods;
    TPositions& FFrom;
    TWalker FWalkers[kWalkers];
};

}  // namespace

void SortGoodsByCountry(TGoodsStorage& goods) {
    const std::size_t n = goods.size();
    if (n < 2) return;
    TPositions order(n);
    const std::vector<std::size_t> blockStart = PositionsByCountry(goods, order);
    const std::size_t m = blockStart.size() - 1;

    // Country by country, smallest first, the goods of the smaller ones
    // marked: each country's goods put in their new order within its block.
    std::size_t largest = 0;
    for (std::size_t r = 0; r < m; ++r) largest = std::max(largest, blockStart[r + 1] - blockStart[r]);
    std::vector<std::uint32_t> before(largest);
    std::vector<std::uint32_t> insertAt(largest);
    std::vector<std::uint32_t> placed(largest);
    TMarkedPositions smaller(n);
    for (std::size_t r = 0; r < m; ++r) {
        std::uint32_t* const block = order.data() + blockStart[r];
        const std::size_t k = blockStart[r + 1] - blockStart[r];
        for (std::size_t t = 0; t < k; ++t) before[t] = smaller.Before(block[t]);
        PlaceCountry(before.data(), k, blockStart[r], insertAt.data(), placed.data());
        smaller.Add(block, k);
        std::copy(block, block + k, before.begin());
        for (std::size_t j = 0; j < k; ++j) block[j] = before[placed[j]];
    }

    // Everything that can fail has run.
    TPermutation(goods, order).Apply();
}
