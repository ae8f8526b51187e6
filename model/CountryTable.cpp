#include "CountryTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Countries differ within their first bytes: the first eight and the size.
std::size_t HashOf(std::uint64_t head, std::size_t size) {
    if (size < sizeof head) head &= (std::uint64_t{1} << (8 * size)) - 1;
    return static_cast<std::size_t>(((head ^ size) * 0x9E3779B97F4A7C15u) >> 40);
}

// A good holds its country in more than eight bytes, so its first eight
// are read at once.
std::size_t HashOfGoods(std::string_view country) {
    std::uint64_t head = 0;
    std::memcpy(&head, country.data(), sizeof head);
    return HashOf(head, country.size());
}

std::size_t HashOfText(std::string_view country) {
    std::uint64_t head = 0;
    std::memcpy(&head, country.data(), std::min(sizeof head, country.size()));
    return HashOf(head, country.size());
}

}  // namespace

std::uint32_t TCountryTable::Number(const TGood& good) {
    const std::string_view country = good.Country();
    if (4 * (FCountries.size() + 1) > FSlots.size()) Grow();
    std::uint32_t& slot = SlotOf(HashOfGoods(country), country);
    if (slot == 0) {
        FCountries.emplace_back(country);
        slot = static_cast<std::uint32_t>(FCountries.size());
    }
    return slot - 1;
}

std::uint32_t& TCountryTable::SlotOf(std::size_t hash, std::string_view country) {
    for (std::size_t i = hash;; ++i) {
        std::uint32_t& slot = FSlots[i & (FSlots.size() - 1)];
        if (slot == 0 || FCountries[slot - 1] == country) return slot;
    }
}

void TCountryTable::Grow() {
    FSlots.assign(std::max<std::size_t>(64, 2 * FSlots.size()), 0);
    for (std::size_t number = 0; number < FCountries.size(); ++number) {
        const std::string& country = FCountries[number];
        SlotOf(HashOfText(country), country) = static_cast<std::uint32_t>(number + 1);
    }
}
