/*
 * Runs a small state machine over UTF-8. A lead byte sets how many continuation bytes are due and
 * the range of the next one. A refused byte, or a line that ends inside a character, is final:
 * later calls answer false.
 */
#include "Utf8Text.h"

bool TUtf8Checker::Take(unsigned char byte) noexcept {
    if (FBroken) return false;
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
        return Break();
    }
    return true;
}

bool TUtf8Checker::TakeLine(std::string_view line) noexcept {
    if (FBroken) return false;
    unsigned char any = 0;
    for (const char c : line) any |= static_cast<unsigned char>(c);
    if (any < 0x80) return true;
    for (const char c : line)
        if (!Take(static_cast<unsigned char>(c))) return false;
    return FPending == 0 || Break();
}

bool TUtf8Checker::TakeContinuation(unsigned char byte) noexcept {
    if (byte < FLow || byte > FHigh) return Break();
    // Only the second byte has a narrowed range: in E0 A0 80, A0 must lie in A0..BF, but 80 in
    // 80..BF.
    FLow = 0x80;
    FHigh = 0xBF;
    --FPending;
    return true;
}

bool TUtf8Checker::Break() noexcept {
    FBroken = true;
    return false;
}
