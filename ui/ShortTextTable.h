// A table from short texts to numbers, for the texts of a grid column that
// repeat over and over (a register's few hundred countries across a million
// rows): a refill looks every row's text up, so a lookup must cost a few
// instructions, where a general string hash walks every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TShortTextTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    // The number of a text; kAbsent when the table does not hold it. Find
    // remembers the text found, for a run of rows that repeat it;
    // FindQuietly changes nothing, for several threads looking up at once.
    std::uint32_t Find(std::string_view text);
    std::uint32_t FindQuietly(std::string_view text) const;
    // Adds a text the table does not hold yet.
    void Add(std::string_view text, std::uint32_t number);

    std::size_t Size() const noexcept { return FEntries.size(); }
    void Clear();

private:
    // A text's length and four words of four bytes from its start and its
    // end (a few bytes for a text under four): for a text of up to 16 bytes
    // they are the text, compared in three steps.
    struct TKey {
        std::uint64_t Head = 0;
        std::uint64_t Tail = 0;
        std::uint64_t Size = 0;
        bool operator==(const TKey&) const = default;
    };
    static constexpr std::size_t kKeyBytes = 16;

    struct TEntry {
        TKey Key;
        std::uint32_t Number = 0;
        std::uint32_t LongText = 0;  // index + 1 in FLongTexts, for a text longer than its key
    };
    // A slot: eight bytes, so that the slots of a few hundred texts stay in
    // the first-level cache while a refill streams the rows through them;
    // the keys themselves lie in FEntries.
    struct TSlot {
        std::uint32_t Hash = 0;
        std::uint32_t Entry = 0;  // index + 1, or 0 for a free slot
    };

    static TKey KeyOf(std::string_view text);
    static std::uint32_t HashOf(const TKey& key);
    bool Matches(std::uint32_t entry, const TKey& key, std::string_view text) const;
    std::uint32_t Probe(const TKey& key, std::string_view text) const;  // entry + 1, or 0
    void Grow();

    std::vector<TEntry> FEntries;
    std::vector<std::string> FLongTexts;
    std::vector<TSlot> FSlots;  // open addressing, a power of two, at most half full
    std::uint32_t FLast = 0;    // the entry last found + 1: sorted rows repeat it
};
