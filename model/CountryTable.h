// The distinct countries of a register, numbered in the order they first
// appear: the country list and the sort both read every good's country once
// through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "Good.h"

class TCountryTable {
public:
    // The number of the good's country: 0 for the first one seen, the next
    // free number for one not seen before. The good must stay in place as
    // long as the table is used: the table keeps a view of the first good's
    // country.
    // Inline: the sort and the country list call it once a good.
    std::uint32_t Number(const TGood& good) {
        const std::string_view country = good.Country();
        if (4 * (FCountries.size() + 1) > FSlots.size()) Grow();
        std::uint32_t& slot = SlotOf(country);
        if (slot == 0) {
            FCountries.push_back(country);
            slot = static_cast<std::uint32_t>(FCountries.size());
        }
        return slot - 1;
    }

    std::size_t Count() const noexcept { return FCountries.size(); }
    // The distinct countries by number.
    const std::vector<std::string_view>& Countries() const noexcept { return FCountries; }

private:
    // Countries differ within their first bytes: the first eight, which lie
    // within the bytes a good holds its country in, and the size.
    static std::size_t HashOf(std::string_view country) {
        std::uint64_t head = 0;
        std::memcpy(&head, country.data(), sizeof head);
        if (country.size() < sizeof head) head &= (std::uint64_t{1} << (8 * country.size())) - 1;
        return static_cast<std::size_t>(((head ^ country.size()) * 0x9E3779B97F4A7C15u) >> 40);
    }

    std::uint32_t& SlotOf(std::string_view country) {
        for (std::size_t i = HashOf(country);; ++i) {
            std::uint32_t& slot = FSlots[i & (FSlots.size() - 1)];
            if (slot == 0 || FCountries[slot - 1] == country) return slot;
        }
    }

    void Grow();

    // Open addressing, kept at most a quarter full: a register holds few
    // countries among many goods, and the standard map's bucket walk costs
    // several times this lookup. A slot holds a country's number plus one,
    // 0 when free.
    std::vector<std::uint32_t> FSlots;
    std::vector<std::string_view> FCountries;
};
