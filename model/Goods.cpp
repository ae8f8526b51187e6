/*
 * Keeps the goods in one vector and serves them by 1-based position. Get, Put and Delete turn a
 * position into an index through IndexOf, so a bad position raises before anything changes.
 */
#include "Goods.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "CountryTable.h"
#include "Cp1251.h"
#include "Errors.h"
#include "SortByCountry.h"

bool InArray(std::string_view S, const TStringArray& A) {
    for (const std::string& element : A) {
        if (element == S) return true;
    }
    return false;
}

TGoods::TGoods(std::int32_t n) {
    // Checked before the cast, which would turn -1 into a huge unsigned size.
    if (n < 0) throw Exception(cp1251::FromUtf8("Отрицательный размер массива!"));
    FItems.resize(static_cast<std::size_t>(n));
}

TGoods::~TGoods() = default;

std::size_t TGoods::IndexOf(std::int32_t i) const {
    // With three goods, 3 gives index 2, while 0 and 4 raise; an empty collection refuses every
    // position.
    if (i < 1 || i > Count()) throw Exception(cp1251::FromUtf8("Индекс выходит за пределы массива!"));
    return static_cast<std::size_t>(i - 1);
}

const TGood& TGoods::Get(std::int32_t i) const { return FItems[IndexOf(i)]; }

TGood& TGoods::Get(std::int32_t i) { return FItems[IndexOf(i)]; }

void TGoods::Put(std::int32_t i, TGood&& good) { FItems[IndexOf(i)] = good; }

void TGoods::Add(TGood&& good) { FItems.push_back(good); }

void TGoods::Delete(std::int32_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(IndexOf(i))); }

void TGoods::SortByCountry() { SortGoodsByCountry(FItems); }

TStringArray TGoods::GetCountries() const {
    TStringArray result;
    TCountryTable table;
    for (const TGood& good : FItems) {
        // A number equal to the count so far marks a new country: A, B, A numbered 0, 1, 0 adds
        // only the first two.
        if (table.Number(good) == result.size()) result.emplace_back(good.Country());
    }
    return result;
}
