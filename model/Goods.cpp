#include "Goods.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Cp1251.h"
#include "Errors.h"
#include "TextFile.h"
#include "TextNumbers.h"

namespace {

const std::string& NegativeSizeMessage() {
    static const std::string message = cp1251::FromUtf8("Отрицательный размер массива!");
    return message;
}

const std::string& IndexOutOfRangeMessage() {
    static const std::string message = cp1251::FromUtf8("Индекс выходит за пределы массива!");
    return message;
}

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
// half as long. On one core, zakromnik-check --sort on a million goods
// takes 438 ms so against 465 ms with a Fenwick tree walked down and then
// up (best of eleven); then 277 ms against 288 ms for a tree of free
// counts walked one level a step.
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

// The records go into the file's buffer many at a time, each batch ending
// with the record after which the file hands the buffer on, so the file
// makes the very writes it would make for one record at a time, at two
// calls a batch.
void WriteGoods(const TGoodsStorage& goods, TTextFile& file) {
    constexpr std::size_t kBatchRoom = kWriteBlockSize;
    std::size_t next = 0;
    while (next < goods.size()) {
        std::size_t untilHandOn = 0;
        char* const start = file.WriteRoom(kBatchRoom + TGood::kRecordRoom, untilHandOn);
        CheckIO(file);
        const std::size_t limit = std::min(untilHandOn, kBatchRoom);
        char* at = start;
        while (next < goods.size() && static_cast<std::size_t>(at - start) < limit) at = goods[next++].FormatRecord(at);
        file.Written(at);
        CheckIO(file);
    }
}

}  // namespace

bool InArray(std::string_view S, const TStringArray& A) {
    for (const std::string& element : A) {
        if (element == S) return true;
    }
    return false;
}

TGoods::TGoods(std::int32_t n) {
    if (n < 0) throw Exception(NegativeSizeMessage());
    FItems.resize(static_cast<std::size_t>(n));
}

TGoods::~TGoods() = default;

std::size_t TGoods::IndexOf(std::int32_t i) const {
    if (i < 1 || i > Count()) throw Exception(IndexOutOfRangeMessage());
    return static_cast<std::size_t>(i - 1);
}

const TGood& TGoods::Get(std::int32_t i) const { return FItems[IndexOf(i)]; }

TGood& TGoods::Get(std::int32_t i) { return FItems[IndexOf(i)]; }

void TGoods::Put(std::int32_t i, TGood&& good) { FItems[IndexOf(i)] = std::move(good); }

void TGoods::Add(TGood&& good) { FItems.push_back(std::move(good)); }

void TGoods::Delete(std::int32_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(IndexOf(i))); }

// A number for each good, in storage of the goods' kind: four bytes for
// each of a million goods come in 1,000 page faults in small pages. On one
// core, zakromnik-check --sort on a million goods makes 570 page faults and
// takes 222 ms so, against 4,440 and 231 ms with the general allocator
// (best of seven).
using TBulkNumbers = std::vector<std::uint32_t, TBulkAllocator<std::uint32_t>>;

// Gives exactly the order of the exchange sort: for i from 1 to Count - 1,
// for j from i + 1 to Count, exchange the goods at i and j when the country
// at i is greater. That sort is quadratic and not stable; this computes its
// result country by country (see PlaceCountry) in O(n log n).
void TGoods::SortByCountry() {
    const std::size_t n = FItems.size();
    if (n < 2) return;

    // Dense country numbers, then ranks in increasing country order. The
    // table of short texts numbers them for about 20 ms less than a
    // std::unordered_map does: zakromnik-check --sort on a million goods,
    // one core, 436 ms against 459 ms (best of eleven).
    TTextNumbers numbers;
    std::vector<std::string_view> distinct;
    TBulkNumbers countryOf(n);
    for (std::size_t p = 0; p < n; ++p) {
        const std::string_view country = FItems[p].Country();
        const auto [number, isNew] = numbers.NumberOf(country);
        if (isNew) distinct.push_back(country);
        countryOf[p] = number;
    }
    const std::size_t m = distinct.size();
    std::vector<std::uint32_t> byCountry(m);
    std::iota(byCountry.begin(), byCountry.end(), std::uint32_t{0});
    std::sort(byCountry.begin(), byCountry.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CountryLess(distinct[a], distinct[b]); });
    std::vector<std::uint32_t> rank(m);
    for (std::size_t r = 0; r < m; ++r) rank[byCountry[r]] = static_cast<std::uint32_t>(r);
    for (std::uint32_t& country : countryOf) country = rank[country];  // from here on, ranks

    // The goods country by country, each country's in the order they stand
    // now, and beside each the goods of smaller countries before it: one
    // pass that reads the goods in order and writes each country's goods in
    // order, counting over the few ranks rather than over the many positions.
    std::vector<std::size_t> blockStart(m + 1, 0);
    for (std::size_t p = 0; p < n; ++p) ++blockStart[countryOf[p] + 1];
    std::partial_sum(blockStart.begin(), blockStart.end(), blockStart.begin());
    // The blocks are room into which the goods are copied byte for byte (a
    // good is a trivially copyable value), so that 72 MB are not first set
    // to zero: on one core, SortByCountry on a million goods takes 89 ms so
    // against 91 ms with storage of goods made empty first (best of seven).
    static_assert(std::is_trivially_copyable_v<TGood>);
    bulk::TRoom blockRoom(n * sizeof(TGood));
    auto* const byCountryBlock = static_cast<TGood*>(blockRoom.Data());
    TBulkNumbers smallerBefore(n);
    {
        std::vector<std::size_t> fill(blockStart.begin(), blockStart.end() - 1);
        TMarkCounter seen(m);
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t at = fill[countryOf[p]]++;
            std::memcpy(static_cast<void*>(byCountryBlock + at), &FItems[p], sizeof(TGood));
            smallerBefore[at] = seen.Before(countryOf[p]);
            seen.Mark(countryOf[p]);
        }
    }

    // Each country's order within its block.
    TBulkNumbers placed(n);
    for (std::size_t r = 0; r < m; ++r) {
        const std::size_t begin = blockStart[r];
        PlaceCountry(smallerBefore.data() + begin, blockStart[r + 1] - begin, begin, placed.data() + begin);
    }

    // Everything that can fail has run. The goods go back in their order,
    // block by block: the reads stay within one country's block, and the
    // writes walk the collection in order, as a save after the sort will.
    // The blocks' storage comes in huge pages (see BulkStorage.h). On one
    // core, zakromnik-check --sort on a million goods takes 242 ms so; moving
    // the goods in place along the cycles of their permutation instead, each
    // read from anywhere in the collection, eight cycles walked side by side,
    // took 287 ms (best of eleven).
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t at = blockStart[r]; at < blockStart[r + 1]; ++at) {
            FItems[at] = byCountryBlock[blockStart[r] + placed[at]];
        }
    }
}

// The distinct countries in one pass, numbered as the sort numbers them
// (the table finds a run of one country, as sorted goods have, at once).
TStringArray TGoods::GetCountries() const {
    TStringArray result;
    TTextNumbers seen;
    for (const TGood& good : FItems) {
        const std::string_view country = good.Country();
        if (seen.Insert(country)) result.emplace_back(country);
    }
    return result;
}

// Room for the goods of a file of this size, so that a large register is
// not copied to ever larger storage while it loads, with the pages of every
// copy taken afresh. A guess from a record's usual size: storage that a
// shorter register leaves unused costs address space only, and a register
// of shorter records grows the storage as usual.
void TGoods::ReserveFor(std::int64_t fileBytes) {
    constexpr std::int64_t kUsualRecordBytes = 20;
    // At most about four million goods (300 MB of address space): a file
    // larger than such a register may hold a few records with huge lines.
    constexpr std::int64_t kMostReserved = std::int64_t{1} << 22;
    const std::int64_t expected = std::min(fileBytes / kUsualRecordBytes, kMostReserved);
    try {
        FItems.reserve(FItems.size() + static_cast<std::size_t>(expected));
    } catch (const std::bad_alloc&) {
        // Only a guess: without the room the load grows the storage as usual.
    }
}

void TGoods::LoadFromFile(TTextFile& file) {
    FLoadFailure = TLoadFailure{};
    FLoadedUtf8 = false;
    try {
        file.Reset();
        CheckIO(file);
        ReserveFor(file.SizeWhenOpened());
        TRecordReader reader;
        std::int32_t record = 0;
        for (;;) {
            const bool atEnd = file.Eof();
            CheckIO(file);
            if (atEnd) break;
            ++record;
            const std::int64_t firstLine = file.LineNumber();
            // The good is read where it is to stay, rather than copied there.
            TGood& good = FItems.emplace_back();
            try {
                reader.Read(file, good);
            } catch (const Exception&) {
                FItems.pop_back();
                // A read that started at the end of the data reached no
                // line; the record's first line counts all the same.
                FLoadFailure = TLoadFailure{record, firstLine, std::max(firstLine, file.LastLineReached())};
                throw;
            }
        }
        file.Close();
        CheckIO(file);
        FLoadedUtf8 = reader.TextsLookLikeUtf8();
        if (FLoadedUtf8) file.PreserveOnNextRewrite();
    } catch (...) {
        // The collection lacks some or all of what the file holds, and the
        // next save would replace it: that save first keeps the file as it
        // is now. A missing file leaves nothing to keep. A file that exists
        // but could not even be opened is kept too, so a save that cannot
        // read it fails rather than overwrite a register nobody has read.
        file.PreserveOnNextRewrite();
        // Let go of the file; the error being raised is the one to report.
        file.IOResult();
        file.Close();
        file.IOResult();
        throw;
    }
}

void TGoods::SaveToFile(TTextFile& file) const {
    file.Rewrite();
    CheckIO(file);
    try {
        WriteGoods(FItems, file);
    } catch (...) {
        // The new content is incomplete: it goes at once, with its
        // descriptor, and the bound file keeps what it held.
        file.Discard();
        throw;
    }
    file.Close();
    CheckIO(file);
}
