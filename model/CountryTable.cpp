#include "CountryTable.h"

#include <algorithm>

void TCountryTable::Grow() {
    FSlots.assign(std::max<std::size_t>(64, 2 * FSlots.size()), 0);
    for (std::size_t number = 0; number < FCountries.size(); ++number)
        SlotOf(FCountries[number]) = static_cast<std::uint32_t>(number + 1);
}
