#include "SharedTexts.h"

std::uint32_t TSharedTexts::IndexOf(std::string_view text) {
    const std::uint32_t found = FTable.Find(text);
    if (found != TShortTextTable::kAbsent) return found;
    if (FTexts.size() >= FLimit) return kNone;
    const auto index = static_cast<std::uint32_t>(FTexts.size());
    FTexts.emplace_back(text);
    try {
        FTable.Add(text, index);
    } catch (...) {
        FTexts.pop_back();
        throw;
    }
    return index;
}

void TSharedTexts::Clear() {
    FTexts.clear();
    FTable.Clear();
}
