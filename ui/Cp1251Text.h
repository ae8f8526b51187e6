// The one place where the register's code page 1251 bytes meet Qt's Unicode strings.
// Lossless for all 256 byte values: the unassigned 0x98 travels as U+0098, as in Qt's own converter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

QString ToQt(std::string_view bytes);

// Nothing when the text holds a character that code page 1251 cannot represent.
std::optional<std::string> FromQt(const QString& text);

// A field's text on its way into the register; raises "Недопустимый символ!" for what the goods
// file cannot hold as typed: a character outside the code page, a line end or the end-of-file byte 26.
std::string StorableText(const QString& text);
