// UTF-8 as the register reads it, in one place: for the program's own texts (Cp1251.h) and for telling a
// file an editor saved as UTF-8 from code page 1251.
#pragma once

#include <string_view>

// Reads UTF-8 a byte at a time: the shortest form only, no surrogates, nothing above U+10FFFF.
class TUtf8Reader {
public:
    enum class TStep { Pending, Character, Broken };

    // Character once a character's last byte is taken (CodePoint tells which); Broken when the byte cannot
    // stand there, and the next byte starts afresh.
    TStep Take(unsigned char byte) noexcept {
        if (FPending > 0) {
            if (byte < FLow || byte > FHigh) return FPending = 0, TStep::Broken;
            FLow = 0x80, FHigh = 0xBF;
            FCodePoint = (FCodePoint << 6) | (byte & 0x3Fu);
            return --FPending == 0 ? TStep::Character : TStep::Pending;
        }
        FCodePoint = byte;
        if (byte < 0x80) return TStep::Character;
        FPending = byte >= 0xC2 && byte <= 0xDF   ? 1
                   : byte >= 0xE0 && byte <= 0xEF ? 2
                   : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                  : 0;
        if (FPending == 0) return TStep::Broken;
        FCodePoint &= 0x3Fu >> FPending;                           // the lead byte's bits
        FLow = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;   // shorter forms exist
        FHigh = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;  // surrogates, above U+10FFFF
        return TStep::Pending;
    }

    char32_t CodePoint() const noexcept { return FCodePoint; }
    // Whether a character has begun and not yet ended.
    bool InCharacter() const noexcept { return FPending > 0; }

private:
    int FPending = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    char32_t FCodePoint = 0;
};

// Whether a file's lines are valid UTF-8 with at least one character of several bytes, which code page
// 1251 text with letters almost never is.
class TUtf8Checker {
public:
    // Takes a line without its line end. With cut, the line may end inside a character.
    void TakeLine(std::string_view line, bool cut = false) noexcept {
        if (FBroken) return;
        unsigned char any = 0;
        for (const char c : line) any |= static_cast<unsigned char>(c);
        if (any < 0x80) return;
        for (const char c : line) {
            const TUtf8Reader::TStep step = FReader.Take(static_cast<unsigned char>(c));
            FBroken = FBroken || step == TUtf8Reader::TStep::Broken;
            FMultiByte = FMultiByte || step != TUtf8Reader::TStep::Character || FReader.CodePoint() >= 0x80;
        }
        FBroken = FBroken || (FReader.InCharacter() && !cut);
        FReader = TUtf8Reader{};
    }

    bool LooksLikeUtf8() const noexcept { return !FBroken && FMultiByte; }

private:
    TUtf8Reader FReader;
    bool FMultiByte = false;
    bool FBroken = false;
};
