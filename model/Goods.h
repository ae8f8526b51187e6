// The goods collection: the register, positions 1 to Count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BulkStorage.h"
#include "Good.h"

class TTextFile;

// The goods of a register, one after another in one block.
using TGoodsStorage = std::vector<TGood, TBulkAllocator<TGood>>;

using TStringArray = std::vector<std::string>;

// True when some element of A equals S byte for byte.
bool InArray(std::string_view S, const TStringArray& A);

// Where a load that failed at a record stopped.
struct TLoadFailure {
    std::int32_t Record = 0;     // 1-based number of the failing record
    std::int64_t FirstLine = 0;  // line of the file where it starts
    std::int64_t LastLine = 0;   // last line its reads reached
};

class TGoods {
public:
    // n new empty goods; raises "Отрицательный размер массива!" for n < 0.
    explicit TGoods(std::int32_t n = 0);
    virtual ~TGoods();
    TGoods(const TGoods&) = delete;
    TGoods& operator=(const TGoods&) = delete;

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FItems.size()); }

    // The good at position i (1..Count), held by the collection. A reference
    // stays valid until the collection next changes its goods.
    const TGood& Get(std::int32_t i) const;
    TGood& Get(std::int32_t i);
    // Replaces the good at i with the given one. The good is taken over
    // only once the position has passed its test, so on "Индекс выходит за
    // пределы массива!" the caller still holds it as it was.
    void Put(std::int32_t i, TGood&& good);
    // Appends the given good at position Count + 1.
    void Add(TGood&& good);
    // Removes the good at i and closes the gap; a position outside 1..Count
    // raises "Индекс выходит за пределы массива!" and changes nothing.
    void Delete(std::int32_t i);

    // Appends the goods of the file; rewrites the file with all goods.
    // A load that fails once the file is open asks the file to keep its
    // unread content aside at the next save (TTextFile::PreserveOnNextRewrite),
    // and so does a whole load of a file in UTF-8 (see LoadedUtf8).
    void LoadFromFile(TTextFile& file);
    void SaveToFile(TTextFile& file) const;

    // Orders the goods by country exactly as the register's exchange sort
    // does, ties included, in O(n log n), and stores them in that order.
    void SortByCountry();
    // The distinct countries in the order of their first appearance.
    TStringArray GetCountries() const;

    // Set by a LoadFromFile that failed at a record; Record is 0 otherwise.
    const TLoadFailure& LastLoadFailure() const noexcept { return FLoadFailure; }
    // Set by a whole LoadFromFile of names and countries in UTF-8 (Utf8Text.h).
    bool LoadedUtf8() const noexcept { return FLoadedUtf8; }

private:
    void ReserveFor(const TTextFile& file);

    // The index in FItems of position i, or "Индекс выходит за пределы массива!".
    std::size_t IndexOf(std::int32_t i) const;

    TGoodsStorage FItems;  // position i at FItems[i - 1]
    TLoadFailure FLoadFailure;
    bool FLoadedUtf8 = false;
};
