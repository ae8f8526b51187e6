// The rule that tells a text an editor saved as UTF-8 from one in the
// register's code page 1251: the bytes are valid UTF-8 and hold at least one
// character of more than one byte. Code page 1251 text with letters is next
// to never valid UTF-8: a letter after a lead byte is no continuation byte.
#pragma once

#include <string_view>

// Checks UTF-8 a byte at a time, across blocks or lines of a file: the
// shortest form only, no surrogates, nothing above U+10FFFF.
class TUtf8Checker {
public:
    // False once the bytes so far cannot be UTF-8.
    bool Take(unsigned char byte) noexcept;
    // Takes one line without its line end, which no character spans. A line
    // of plain ASCII is only looked at, not taken a byte at a time.
    bool TakeLine(std::string_view line) noexcept;

    // Whether all the bytes taken are UTF-8 with a character of more than
    // one byte, none of them cut off at the end.
    bool LooksLikeUtf8() const noexcept { return !FBroken && FPending == 0 && FMultiByte; }

private:
    bool TakeContinuation(unsigned char byte) noexcept;
    bool Break() noexcept;

    int FPending = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    bool FMultiByte = false;
    bool FBroken = false;
};
