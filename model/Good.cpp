#include "Good.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Cp1251.h"
#include "Errors.h"

namespace {

// Only the Latin and Cyrillic letters of the two contiguous ranges change case; Ё and ё do not.
constexpr bool IsSmall(unsigned b) { return (b >= 97 && b <= 122) || b >= 224; }
constexpr bool IsCapital(unsigned b) { return (b >= 65 && b <= 90) || (b >= 192 && b <= 223); }

// The case functions as tables of 256 bytes: a lookup has no branch to mispredict.
using TCaseTable = std::array<unsigned char, 256>;

constexpr TCaseTable MakeCaseTable(bool upper) {
    TCaseTable table{};
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned mapped = upper ? (IsSmall(b) ? b - 32 : b) : (IsCapital(b) ? b + 32 : b);
        table[b] = static_cast<unsigned char>(mapped);
    }
    return table;
}

constexpr TCaseTable kUpperTable = MakeCaseTable(true);
constexpr TCaseTable kLowerTable = MakeCaseTable(false);

char MapCase(const TCaseTable& table, char c) { return static_cast<char>(table[static_cast<unsigned char>(c)]); }

// The part of a text that the name rule keeps, or the rule's refusal.
std::string_view TrimForName(std::string_view s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;

    if (first == last) throw Exception(cp1251::FromUtf8("Строка пустая!"));
    if (last - first > kMaxNameLength) throw Exception(cp1251::FromUtf8("Слишком длинная строка!"));
    return s.substr(first, last - first);
}

// LowerText of eight bytes at once. Capitals of both ranges have bit 5 clear: A-Z are 65..90 and
// Cyrillic capitals 193..218 in the low seven bits; setting bit 5 of 192..255 changes no small
// letter. Each test leaves its answer in bit 7 of its own byte, so nothing carries between bytes.
std::uint64_t LowerWord(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x80 * kOnes;
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t latin = (low + (128 - 65) * kOnes) & ~(low + (128 - 91) * kOnes);
    const std::uint64_t cyrillic = x & (x << 1);
    return x | (((latin | cyrillic) & kHigh) >> 2);
}

std::uint64_t LoadWord(const char* from) {
    std::uint64_t word = 0;
    std::memcpy(&word, from, sizeof word);
    return word;
}

void StoreWord(char* to, std::uint64_t word) { std::memcpy(to, &word, sizeof word); }

// LowerText of [from, from + size) stored at to (from itself or before it), a word at a time as it is copied. Lowering
// twice changes nothing, so the last word may overlap the one before; texts under eight bytes use the table.
void LowerInto(char* to, const char* from, std::size_t size) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    if (size < kWord) {
        for (std::size_t at = 0; at < size; ++at) to[at] = MapCase(kLowerTable, from[at]);
        return;
    }
    // Read before any store: the stores may reach the bytes it reads.
    const std::uint64_t last = LowerWord(LoadWord(from + size - kWord));
    for (std::size_t at = 0; at + kWord < size; at += kWord) StoreWord(to + at, LowerWord(LoadWord(from + at)));
    StoreWord(to + size - kWord, last);
}

// UpperChar of the first character and LowerText of the rest, stored at to; size is 1 or more.
void CopyInNameCase(char* to, const char* from, std::size_t size) {
    const char first = MapCase(kUpperTable, from[0]);
    LowerInto(to, from, size);
    to[0] = first;
}

}  // namespace

char UpperChar(char c) { return MapCase(kUpperTable, c); }

std::string LowerText(const std::string& s) {
    std::string result(s.size(), '\0');
    LowerInto(result.data(), s.data(), s.size());
    return result;
}

std::string NormalizeName(const std::string& s) {
    const std::string_view kept = TrimForName(s);
    std::string result(kept.size(), '\0');
    CopyInNameCase(result.data(), kept.data(), kept.size());
    return result;
}

// The value may lie in Bytes itself, but never begins before it.
void TGood::TShortText::Assign(std::string_view value) {
    const std::string_view kept = TrimForName(value);
    CopyInNameCase(Bytes, kept.data(), kept.size());
    Size = static_cast<std::uint8_t>(kept.size());
}

void TGood::SetName(std::string_view value) { FName.Assign(value); }

void TGood::SetCountry(std::string_view value) { FCountry.Assign(value); }

void TGood::SetQuantity(std::int32_t value) {
    if (value < 0) throw Exception(cp1251::FromUtf8("Количество не может быть отрицательным!"));
    FQuantity = value;
}
