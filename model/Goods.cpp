#include "Goods.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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
    if (n < 0) throw Exception(cp1251::FromUtf8("Отрицательный размер массива!"));
    FItems.resize(static_cast<std::size_t>(n));
}

TGoods::~TGoods() = default;

std::size_t TGoods::IndexOf(std::int32_t i) const {
    if (i < 1 || i > Count()) throw Exception(cp1251::FromUtf8("Индекс выходит за пределы массива!"));
    return static_cast<std::size_t>(i - 1);
}

const TGood& TGoods::Get(std::int32_t i) const { return FItems[IndexOf(i)]; }

TGood& TGoods::Get(std::int32_t i) { return FItems[IndexOf(i)]; }

void TGoods::Put(std::int32_t i, TGood&& good) { FItems[IndexOf(i)] = good; }

void TGoods::Add(TGood&& good) { FItems.push_back(good); }

void TGoods::Delete(std::int32_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(IndexOf(i))); }

void TGoods::SortByCountry() { SortGoodsByCountry(FItems); }

namespace {

// The goods of distinct countries, in a table of open addressing kept at
// most a quarter full: a register holds few countries among many goods, and
// the standard set's bucket walk costs several times this lookup.
class TCountrySet {
public:
    // True when no good of this country was in the table yet.
    bool Insert(const TGood& good) {
        if (4 * (FCount + 1) > FSlots.size()) Grow();
        const TGood*& slot = SlotOf(good.Country());
        if (slot != nullptr) return false;
        slot = &good;
        ++FCount;
        return true;
    }

private:
    // Countries differ within their first bytes: the first eight, which lie
    // within those a good holds its country in, and the size.
    static std::size_t HashOf(std::string_view country) {
        std::uint64_t head = 0;
        std::memcpy(&head, country.data(), sizeof head);
        if (country.size() < sizeof head) head &= (std::uint64_t{1} << (8 * country.size())) - 1;
        return static_cast<std::size_t>(((head ^ country.size()) * 0x9E3779B97F4A7C15u) >> 40);
    }

    const TGood*& SlotOf(std::string_view country) {
        std::size_t i = HashOf(country);
        for (;; ++i) {
            const TGood*& slot = FSlots[i & (FSlots.size() - 1)];
            if (slot == nullptr || slot->Country() == country) return slot;
        }
    }

    void Grow() {
        std::vector<const TGood*> old(std::max<std::size_t>(64, 2 * FSlots.size()), nullptr);
        old.swap(FSlots);
        for (const TGood* good : old) {
            if (good != nullptr) SlotOf(good->Country()) = good;
        }
    }

    std::vector<const TGood*> FSlots;
    std::size_t FCount = 0;
};

}  // namespace

TStringArray TGoods::GetCountries() const {
    TStringArray result;
    TCountrySet seen;
    for (const TGood& good : FItems) {
        if (seen.Insert(good)) result.emplace_back(good.Country());
    }
    return result;
}
