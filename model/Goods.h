// The goods collection: the register, positions 1 to Count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Good.h"
#include "GoodsFile.h"
#include "GoodsStorage.h"

using TStringArray = std::vector<std::string>;

// The captions of a good's three columns in UTF-8, as the window's grid and the spreadsheets show them.
inline constexpr std::array<std::string_view, 3> kColumnCaptions = {"Наименование", "Страна-импортёр", "Количество"};

// True when some element of A equals S byte for byte.
bool InArray(std::string_view S, const TStringArray& A);

class TGoods {
public:
    // n new empty goods; raises "Отрицательный размер массива!" for n < 0.
    explicit TGoods(std::int32_t n = 0);
    virtual ~TGoods();
    TGoods(const TGoods&) = delete;
    TGoods& operator=(const TGoods&) = delete;

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FItems.size()); }

    // The good at position i (1..Count); a reference stays valid until the collection next changes.
    const TGood& Get(std::int32_t i) const;
    TGood& Get(std::int32_t i);
    // Replaces the good at i; on "Индекс выходит за пределы массива!" the caller still holds it as it was.
    void Put(std::int32_t i, TGood&& good);
    void Add(TGood&& good);
    // Removes the good at i; a position outside 1..Count raises "Индекс выходит за пределы массива!".
    void Delete(std::int32_t i);

    // Appends the goods of the file; rewrites the file with all goods (the format: GoodsFile.h).
    void LoadFromFile(TRegisterFile& file) { file.LoadInto(FItems, FLastRead); }
    void SaveToFile(TRegisterFile& file) const { file.SaveFrom(FItems); }
    // The goods in position order, as the format writes them.
    const TGoodsStorage& Items() const noexcept { return FItems; }

    // Orders the goods by country exactly as the register's exchange sort does, ties included, in O(n log n).
    void SortByCountry();
    // The distinct countries in the order of their first appearance.
    TStringArray GetCountries() const;

    // Set by a LoadFromFile that failed at a record; Record is 0 otherwise.
    const TLoadFailure& LastLoadFailure() const noexcept { return FLastRead.Failure; }
    // Whether the texts that the last LoadFromFile read look like UTF-8 (Utf8Text.h).
    bool LoadedUtf8() const noexcept { return FLastRead.Utf8; }

private:
    // The index in FItems of position i, or "Индекс выходит за пределы массива!".
    std::size_t IndexOf(std::int32_t i) const;

    TGoodsStorage FItems;  // position i at FItems[i - 1]
    TGoodsRead FLastRead;
};
