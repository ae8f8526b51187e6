#include "ShortTextTable.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t Word32(const char* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;
}

}  // namespace

TShortTextTable::TKey TShortTextTable::KeyOf(std::string_view text) {
    TKey key;
    const std::size_t size = text.size();
    key.Size = size;
    const char* at = text.data();
    if (size >= 4) {
        // Four words of four bytes, at offsets chosen without a branch (a
        // refill's countries are shorter and longer than eight at random):
        // up to 16 bytes they cover the text; a copy of a variable length
        // would call memcpy and stall the loads after it.
        const std::size_t second = std::min<std::size_t>(4, size - 4);
        const std::size_t third = size >= 8 ? size - 8 : 0;
        key.Head = Word32(at) | (std::uint64_t{Word32(at + second)} << 32);
        key.Tail = Word32(at + third) | (std::uint64_t{Word32(at + size - 4)} << 32);
    } else if (size > 0) {
        // The first, middle and last bytes are the whole of such a text.
        key.Head = static_cast<unsigned char>(at[0]) | (std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8) |
                   (std::uint64_t{static_cast<unsigned char>(at[size - 1])} << 16);
    }
    return key;
}

std::uint32_t TShortTextTable::HashOf(const TKey& key) {
    std::uint64_t h = (key.Head ^ (key.Tail * 0x9E3779B97F4A7C15ULL) ^ key.Size) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h);
}

[[gnu::always_inline]] inline bool TShortTextTable::Matches(std::uint32_t entry, const TKey& key,
                                                           std::string_view text) const {
    if (entry == 0) return false;
    const TEntry& found = FEntries[entry - 1];
    return found.Key == key && (key.Size <= kKeyBytes || FLongTexts[found.LongText - 1] == text);
}

std::uint32_t TShortTextTable::Probe(const TKey& key, std::string_view text) const {
    if (FSlots.empty()) return 0;
    const std::size_t mask = FSlots.size() - 1;
    const std::uint32_t hash = HashOf(key);
    for (std::size_t slot = hash & mask; FSlots[slot].Entry != 0; slot = (slot + 1) & mask) {
        const TSlot found = FSlots[slot];
        if (found.Hash == hash && Matches(found.Entry, key, text)) return found.Entry;
    }
    return 0;
}

std::uint32_t TShortTextTable::Find(std::string_view text) {
    const TKey key = KeyOf(text);
    if (!Matches(FLast, key, text)) {
        const std::uint32_t entry = Probe(key, text);
        if (entry == 0) return kAbsent;
        FLast = entry;
    }
    return FEntries[FLast - 1].Number;
}

std::uint32_t TShortTextTable::FindQuietly(std::string_view text) const {
    const std::uint32_t entry = Probe(KeyOf(text), text);
    return entry == 0 ? kAbsent : FEntries[entry - 1].Number;
}

void TShortTextTable::Add(std::string_view text, std::uint32_t number) {
    // Room first: a failure to allocate leaves the table as it was.
    if (FSlots.empty()) FSlots.assign(1024, TSlot());
    if ((FEntries.size() + 1) * 2 > FSlots.size()) Grow();
    if (FEntries.size() == FEntries.capacity()) FEntries.reserve(std::max<std::size_t>(64, FEntries.size() * 2));
    const TKey key = KeyOf(text);
    TEntry entry{key, number, 0};
    if (key.Size > kKeyBytes) {
        FLongTexts.emplace_back(text);
        entry.LongText = static_cast<std::uint32_t>(FLongTexts.size());
    }
    const std::uint32_t hash = HashOf(key);
    const std::size_t mask = FSlots.size() - 1;
    std::size_t slot = hash & mask;
    while (FSlots[slot].Entry != 0) slot = (slot + 1) & mask;
    FEntries.push_back(entry);
    FSlots[slot] = {hash, static_cast<std::uint32_t>(FEntries.size())};
    FLast = static_cast<std::uint32_t>(FEntries.size());
}

// The slots keep their texts' hashes, so growing needs neither the texts
// nor their keys.
void TShortTextTable::Grow() {
    std::vector<TSlot> bigger(FSlots.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const TSlot& slot : FSlots) {
        if (slot.Entry == 0) continue;
        std::size_t s = slot.Hash & mask;
        while (bigger[s].Entry != 0) s = (s + 1) & mask;
        bigger[s] = slot;
    }
    FSlots.swap(bigger);
}

void TShortTextTable::Clear() {
    FEntries.clear();
    FLongTexts.clear();
    FSlots.clear();
    FLast = 0;
}
