// The one place where the register's code page 1251 bytes meet Qt's
// Unicode strings. Lossless for all 256 byte values: 0x98, which the code
// page leaves unassigned, travels as U+0098 (Qt 6.4's own converter does
// the same).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

QString ToQt(std::string_view bytes);

// The bytes of a text, or nothing when it holds a character that code page
// 1251 cannot represent.
std::optional<std::string> FromQt(const QString& text);
