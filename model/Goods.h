// The goods collection: the register, positions 1 to Count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Good.h"

class TTextFile;

using TStringArray = std::vector<std::string>;

// True when some element of A equals S byte for byte.
bool InArray(const std::string& S, const TStringArray& A);

// Where a load that failed at a record stopped.
struct TLoadFailure {
    std::int32_t Record = 0;      // 1-based number of the failing record
    std::int64_t FirstLine = 0;   // line of the file where it starts
    std::int64_t LastLine = 0;    // last line its reads reached
};

class TGoods {
public:
    // n new empty goods; raises "Отрицательный размер массива!" for n < 0.
    explicit TGoods(std::int32_t n = 0);
    virtual ~TGoods();
    TGoods(const TGoods&) = delete;
    TGoods& operator=(const TGoods&) = delete;

    std::int32_t Count() const noexcept { return FCount; }

    // The good at position i (1..Count), still owned by the collection.
    TGood& Get(std::int32_t i) const;
    // Frees the good at i and stores the given one there. The good is taken
    // over only once the position has passed its test, so on "Индекс
    // выходит за пределы массива!" the caller still holds it.
    void Put(std::int32_t i, std::unique_ptr<TGood>&& good);
    // Appends the given good (not null) at position Count + 1.
    void Add(std::unique_ptr<TGood>&& good);
    // Frees the good at i and closes the gap; a position outside 1..Count
    // raises "Индекс выходит за пределы массива!" and changes nothing.
    void Delete(std::int32_t i);

    // Appends the goods of the file; rewrites the file with all goods.
    // A load that fails once the file is open asks the file to keep its
    // unread content aside at the next save (TTextFile::PreserveOnNextRewrite).
    void LoadFromFile(TTextFile& file);
    void SaveToFile(TTextFile& file) const;

    // Orders the goods by country exactly as the register's exchange sort
    // does, ties included, in O(n log n).
    void SortByCountry();
    // The distinct countries in the order of their first appearance.
    TStringArray GetCountries() const;

    // Set by a LoadFromFile that failed at a record; Record is 0 otherwise.
    const TLoadFailure& LastLoadFailure() const noexcept { return FLoadFailure; }

private:
    void ReserveFor(std::int64_t fileBytes);

    std::vector<std::unique_ptr<TGood>> FItems;
    std::int32_t FCount = 0;
    TLoadFailure FLoadFailure;
};
