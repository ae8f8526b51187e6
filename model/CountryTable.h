// The distinct countries of a register, numbered in the order they first
// appear: the country list and the sort both read every good's country once
// through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Good.h"

class TCountryTable {
public:
    // The number of the good's country: 0 for the first one seen, the next
    // free number for one not seen before. The good must stay in place as
    // long as the table is used: the table keeps a view of the first good's
    // country.
    std::uint32_t Number(const TGood& good);

    std::size_t Count() const noexcept { return FCountries.size(); }
    // The distinct countries by number.
    const std::vector<std::string_view>& Countries() const noexcept { return FCountries; }

private:
    std::uint32_t& SlotOf(std::string_view country);
    void Grow();

    // Open addressing, kept at most a quarter full: a register holds few
    // countries among many goods, and the standard map's bucket walk costs
    // several times this lookup. A slot holds a country's number plus one,
    // 0 when free.
    std::vector<std::uint32_t> FSlots;
    std::vector<std::string_view> FCountries;
};
