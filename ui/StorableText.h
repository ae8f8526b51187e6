// Text from an input field on its way into the register. The goods file
// holds code page 1251 bytes, one line per value, and its reader stops at
// the first byte 26: a character outside the code page, a line feed, a
// carriage return or a byte 26 would not read back as it was entered.
#pragma once

#include <string>

#include <QString>

// The code page 1251 bytes of the text; raises "Недопустимый символ!" when
// the text holds a character that the goods file cannot hold.
std::string StorableText(const QString& text);
