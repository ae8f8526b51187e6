/*
 * Numbers each new country by its place of arrival and keeps the slot table sparse.
 */
#include "CountryTable.h"

TCountryTable::TCountryTable() : FSlots(64, 0) {}

std::uint32_t TCountryTable::Added(std::string_view country) {
    const TKey key = KeyOf(country);
    FCountries.push_back(country);
    FKeys.push_back(key);
    // At the 17th country 68 exceeds 64: slots double and older keys are placed again.
    if (4 * FKeys.size() > FSlots.size()) {
        FSlots.assign(2 * FSlots.size(), 0);
        for (std::size_t number = 0; number + 1 < FKeys.size(); ++number)
            SlotOf(FKeys[number]) = static_cast<std::uint32_t>(number + 1);
    }
    SlotOf(key) = static_cast<std::uint32_t>(FKeys.size());
    return static_cast<std::uint32_t>(FKeys.size() - 1);
}
