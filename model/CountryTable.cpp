#include "CountryTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Countries differ within their first bytes: the first eight, which lie
// within the bytes a good holds its country in, and the size.
std::size_t HashOf(std::string_view country) {
    std::uint64_t head = 0;
    std::memcpy(&head, country.data(), sizeof head);
    if (country.size() < sizeof head) head &= (std::uint64_t{1} << (8 * country.size())) - 1;
    return static_cast<std::size_t>(((head ^ country.size()) * 0x9E3779B97F4A7C15u) >> 40);
}

}  // namespace

std::uint32_t TCountryTable::Number(const TGood& good) {
    const std::string_view country = good.Country();
    if (4 * (FCountries.size() + 1) > FSlots.size()) Grow();
    std::uint32_t& slot = SlotOf(country);
    if (slot == 0) {
        FCountries.push_back(country);
        slot = static_cast<std::uint32_t>(FCountries.size());
    }
    return static_cast<std::uint32_t>(slot - 1);
}

std::uint32_t& TCountryTable::SlotOf(std::string_view country) {
    for (std::size_t i = HashOf(country);; ++i) {
        std::uint32_t& slot = FSlots[i & (FSlots.size() - 1)];
        if (slot == 0 || FCountries[slot - 1] == country) return slot;
    }
}

void TCountryTable::Grow() {
    FSlots.assign(std::max<std::size_t>(64, 2 * FSlots.size()), 0);
    for (std::size_t number = 0; number < FCountries.size(); ++number)
        SlotOf(FCountries[number]) = static_cast<std::uint32_t>(number + 1);
}
