// Distinct texts, numbered from 0 in the order they were first added, up
// to a limit: the texts of a grid column that repeat (a register's few
// hundred countries over a million rows) are kept once each this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "TextNumbers.h"

class TSharedTexts {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    explicit TSharedTexts(std::size_t limit) : FLimit(limit) {}

    std::size_t Size() const noexcept { return FTexts.size(); }
    const std::string& At(std::uint32_t index) const { return FTexts[index]; }

    // The number of a text, or kNone. Reads only, so threads may look up
    // at once as long as nobody adds.
    std::uint32_t Find(std::string_view text) const;
    // The number of a text, added when new; kNone when the limit is reached.
    std::uint32_t IndexOf(std::string_view text);

    void Clear();

private:
    std::size_t FLimit;
    std::deque<std::string> FTexts;  // never moved: the numbers keep views of them
    TTextNumbers FNumbers;
};
