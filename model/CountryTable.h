// The distinct countries of a register, numbered in the order they first
// appear: the country list and the sort both read every good's country once
// through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "Good.h"

class TCountryTable {
public:
    TCountryTable();

    // The number of the good's country: 0 for the first one seen, the next
    // free number for one not seen before. The good must stay in place as
    // long as the table is used: the table keeps a view of the first good's
    // country.
    // Inline: the sort and the country list call it once a good.
    std::uint32_t Number(const TGood& good) {
        const TKey key = KeyOf(good.Country());
        const std::uint32_t slot = SlotOf(key);
        return slot != 0 ? slot - 1 : Added(good.Country());
    }

    std::size_t Count() const noexcept { return FCountries.size(); }
    // The distinct countries by number.
    const std::vector<std::string_view>& Countries() const noexcept { return FCountries; }

private:
    static constexpr std::size_t kWords = kMaxNameLength / 8;

    // A country as its size and the kMaxNameLength bytes that the good holds
    // it in, the bytes past the size zeroed: two countries are equal when
    // their keys are, which a few word comparisons with no branch tell. A
    // comparison of the texts branches on their sizes, which in a register
    // of mixed countries the processor cannot guess (see bench/FIGURES.md).
    struct TKey {
        std::array<std::uint64_t, kWords> Words;
        std::uint64_t Size;
    };

    // For each size, the masks that keep its bytes of each word.
    static constexpr std::array<std::array<std::uint64_t, kWords>, kMaxNameLength + 1> kMasks = [] {
        std::array<std::array<std::uint64_t, kWords>, kMaxNameLength + 1> masks{};
        for (std::size_t size = 0; size <= kMaxNameLength; ++size) {
            for (std::size_t byte = 0; byte < size; ++byte)
                masks[size][byte / 8] |= std::uint64_t{0xFF} << (8 * (byte % 8));
        }
        return masks;
    }();

    static TKey KeyOf(std::string_view country) {
        const std::array<std::uint64_t, kWords>& masks = kMasks[country.size()];
        TKey key;
        for (std::size_t w = 0; w < kWords; ++w) {
            // The view starts the kMaxNameLength bytes that the good holds.
            std::uint64_t word = 0;
            std::memcpy(&word, country.data() + 8 * w, sizeof word);
            key.Words[w] = word & masks[w];
        }
        key.Size = country.size();
        return key;
    }

    static bool Same(const TKey& a, const TKey& b) {
        std::uint64_t differ = a.Size ^ b.Size;
        for (std::size_t w = 0; w < kWords; ++w) differ |= a.Words[w] ^ b.Words[w];
        return differ == 0;
    }

    static std::size_t HashOf(const TKey& key) {
        return static_cast<std::size_t>(((key.Words[0] ^ key.Size) * 0x9E3779B97F4A7C15u) >> 40);
    }

    std::uint32_t& SlotOf(const TKey& key) {
        for (std::size_t i = HashOf(key);; ++i) {
            std::uint32_t& slot = FSlots[i & (FSlots.size() - 1)];
            if (slot == 0 || Same(FKeys[slot - 1], key)) return slot;
        }
    }

    // Numbers a country not seen before. Out of line: it is rare, and the
    // lookup stays short enough to inline.
    std::uint32_t Added(std::string_view country);

    // Open addressing, kept at most a quarter full, so that a free slot ends
    // every search: a register holds few countries among many goods, and the
    // standard map's bucket walk costs several times this lookup. A slot
    // holds a country's number plus one, 0 when free; FKeys and FCountries
    // are by number.
    std::vector<std::uint32_t> FSlots;
    std::vector<TKey> FKeys;
    std::vector<std::string_view> FCountries;
};
