// Code page 1251 as the register stores text, one byte per character; every byte maps to a code point, so
// conversion is lossless both ways (0x98, unassigned, maps to U+0098).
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

// UTF-8 text to code page 1251, characters it lacks as '?'; for the program's own messages, which all fit.
std::string FromUtf8(std::string_view utf8);

// Code page 1251 bytes to UTF-8, for a terminal.
std::string ToUtf8(std::string_view bytes);

}  // namespace cp1251
