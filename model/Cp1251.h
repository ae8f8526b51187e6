// Code page 1251 as the register stores text: one byte per character.
// The table maps every one of the 256 byte values to a Unicode code point,
// so that conversion is lossless both ways (0x98, unassigned in the code
// page, maps to U+0098).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cp1251 {

// Unicode code point of every byte value.
const std::array<char16_t, 256>& Table();

// The byte for a code point, or nothing when the code page has none.
std::optional<unsigned char> ByteFor(char32_t codePoint);

// UTF-8 text to code page 1251; characters the code page lacks become '?'.
// Meant for the program's own literals (messages), which all fit.
std::string FromUtf8(std::string_view utf8);

// Code page 1251 bytes to UTF-8, for a terminal.
std::string ToUtf8(std::string_view bytes);

}  // namespace cp1251
