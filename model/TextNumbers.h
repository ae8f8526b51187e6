// Short texts numbered from 0 in the order they were first met, for a pass
// over millions of goods with only a few hundred distinct countries: open
// addressing on a hash of the length and the first and last eight bytes,
// which tells short texts apart at the cost of a few loads, where a general
// string hash reads every byte. The texts stay where they are: the table
// keeps views of them, which must stay valid for as long as it is used.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

class TTextNumbers {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    std::size_t Size() const noexcept { return FUsed; }

    // The text's number, and whether the text was new (it is added then).
    // A run of the same text, as sorted goods have, is found at once.
    std::pair<std::uint32_t, bool> NumberOf(std::string_view text) {
        const TKey key = KeyOf(text);
        if (FLast != 0 && Holds(FSlots[FLast - 1], key, text)) return {FSlots[FLast - 1].Number, false};
        if (FUsed >= MostUsedOf(FSlots.size())) Grow();
        const std::size_t slot = SlotOf(key, text);
        FLast = slot + 1;
        if (FSlots[slot].Used) return {FSlots[slot].Number, false};
        FSlots[slot] = TSlot{key, text, static_cast<std::uint32_t>(FUsed), true};
        return {static_cast<std::uint32_t>(FUsed++), true};
    }

    // True when the text was not in the table yet.
    bool Insert(std::string_view text) { return NumberOf(text).second; }

    // The text's number, or kAbsent; changes nothing.
    std::uint32_t Find(std::string_view text) const {
        if (FSlots.empty()) return kAbsent;
        const TSlot& slot = FSlots[SlotOf(KeyOf(text), text)];
        return slot.Used ? slot.Number : kAbsent;
    }

    void Clear() {
        FSlots.clear();
        FUsed = 0;
        FShift = 64;
        FLast = 0;
    }

private:
    // A text's length and its first and last bytes as two words that
    // between them cover a text of up to 16 bytes; they overlap on a
    // shorter one. A lookup makes the text's key once, with loads of a fixed
    // size within the text, and a slot keeps the key of its text, so that a
    // lookup compares a few words where it would copy and compare bytes. On
    // one core, GetCountries on a million goods takes 10.8 ms so against
    // 20.4 ms with such copies and memcmp, and 11.7 ms with the keys made
    // anew at every comparison (best of eleven).
    struct TKey {
        std::uint64_t Head = 0;
        std::uint64_t Tail = 0;
        std::size_t Size = 0;
        friend bool operator==(const TKey&, const TKey&) = default;
    };

    struct TSlot {
        TKey Key;
        std::string_view Text;
        std::uint32_t Number = 0;
        bool Used = false;
    };

    template <class TWord>
    static TWord Load(const char* from) {
        TWord word = 0;
        std::memcpy(&word, from, sizeof word);
        return word;
    }

    static TKey KeyOf(std::string_view text) {
        const char* const p = text.data();
        const std::size_t n = text.size();
        if (n >= 8) return {Load<std::uint64_t>(p), Load<std::uint64_t>(p + n - 8), n};
        if (n >= 4) return {Load<std::uint32_t>(p), Load<std::uint32_t>(p + n - 4), n};
        std::uint64_t bytes = 0;  // none to three
        for (std::size_t at = 0; at < n; ++at) bytes = bytes << 8 | static_cast<unsigned char>(p[at]);
        return {bytes, 0, n};
    }

    // Whether the slot holds the text of the key; a text of up to 16 bytes
    // is told by its key alone.
    static bool Holds(const TSlot& slot, const TKey& key, std::string_view text) {
        return slot.Key == key && (key.Size <= 16 || slot.Text == text);
    }

    std::size_t HomeOf(const TKey& key) const {
        const std::uint64_t mixed = key.Head ^ ((key.Tail << 32) | (key.Tail >> 32)) ^ key.Size;
        return static_cast<std::size_t>((mixed * 0x9E3779B97F4A7C15ull) >> FShift);
    }

    // The slot that holds the text, or the free slot where it belongs.
    std::size_t SlotOf(const TKey& key, std::string_view text) const {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t i = HomeOf(key);
        while (FSlots[i].Used && !Holds(FSlots[i], key, text)) i = (i + 1) & mask;
        return i;
    }

    // A small table grows while at most one slot in eight is used, so that
    // nearly every text is found at its home slot, with no second probe the
    // processor would have to guess at: on one core, GetCountries on a
    // million goods of 200 countries takes 7.8 ms so against 10.8 ms with
    // half the slots used (best of eleven). A large one fills up to half.
    // The table grows before it holds more texts than this.
    static std::size_t MostUsedOf(std::size_t slots) noexcept {
        constexpr std::size_t kSparseUpTo = 4096;
        return slots <= kSparseUpTo ? slots / 8 : slots / 2;
    }

    // The bigger table is allocated before anything changes, so that a
    // failure to allocate leaves the table as it was.
    void Grow() {
        const std::size_t size = FSlots.empty() ? 256 : FSlots.size() * 2;
        std::vector<TSlot> old(size);
        old.swap(FSlots);
        FShift = 64 - std::countr_zero(size);
        FLast = 0;
        for (const TSlot& slot : old) {
            if (slot.Used) FSlots[SlotOf(slot.Key, slot.Text)] = slot;
        }
    }

    std::vector<TSlot> FSlots;
    std::size_t FUsed = 0;
    int FShift = 64;
    std::size_t FLast = 0;  // the slot last found + 1, or 0
};
