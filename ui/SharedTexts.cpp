/*
 * Pairs the stored texts with an index of views into them, so the two grow and roll back together.
 */
#include "SharedTexts.h"

std::uint32_t TSharedTexts::Find(std::string_view text) const {
    const std::uint32_t found = FNumbers.Find(text);
    return found == TTextNumbers::kAbsent ? kNone : found;
}

std::uint32_t TSharedTexts::IndexOf(std::string_view text) {
    const std::uint32_t found = FNumbers.Find(text);
    if (found != TTextNumbers::kAbsent) return found;
    if (FTexts.size() >= FLimit) return kNone;
    FTexts.emplace_back(text);
    // A text the index failed to take is removed again, so numbers stay equal to positions in
    // FTexts.
    try {
        return FNumbers.NumberOf(FTexts.back()).first;
    } catch (...) {
        FTexts.pop_back();
        throw;
    }
}

void TSharedTexts::Clear() {
    FNumbers.Clear();
    FTexts.clear();
}
