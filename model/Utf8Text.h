// The rule that tells a text an editor saved as UTF-8 from the register's
// code page 1251: valid UTF-8 with a character of more than one byte.
#pragma once

#include <string_view>

// Checks UTF-8 a byte at a time, across the blocks or lines of a file: the
// shortest form only, no surrogates, nothing above U+10FFFF.
class TUtf8Checker {
public:
    // False once the bytes so far cannot be UTF-8.
    bool Take(unsigned char byte) noexcept {
        if (FPending > 0) return TakeContinuation(byte);
        if (byte < 0x80) return true;
        FMultiByte = true;
        FLow = 0x80;
        FHigh = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            FPending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            FPending = 2;
            if (byte == 0xE0) FLow = 0xA0;   // shorter forms exist
            if (byte == 0xED) FHigh = 0x9F;  // surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            FPending = 3;
            if (byte == 0xF0) FLow = 0x90;
            if (byte == 0xF4) FHigh = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        return true;
    }

    // Takes a line without its line end, which no character spans. A line
    // of plain ASCII is only looked at.
    void TakeLine(std::string_view line) noexcept {
        if (FBroken) return;
        unsigned char any = 0;
        for (const char c : line) any |= static_cast<unsigned char>(c);
        if (any < 0x80) return;
        for (const char c : line) FBroken = FBroken || !Take(static_cast<unsigned char>(c));
        FBroken = FBroken || FPending != 0;
    }

    bool LooksLikeUtf8() const noexcept { return !FBroken && FPending == 0 && FMultiByte; }

private:
    bool TakeContinuation(unsigned char byte) noexcept {
        if (byte < FLow || byte > FHigh) return false;
        FLow = 0x80;
        FHigh = 0xBF;
        --FPending;
        return true;
    }

    int FPending = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    bool FMultiByte = false;
    bool FBroken = false;  // by a line that TakeLine took
};
