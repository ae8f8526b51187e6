// The one place where code page 1251 bytes meet Qt's strings; lossless for all 256 bytes (0x98 as U+0098).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

QString ToQt(std::string_view bytes);

// Nothing when the text holds a character that code page 1251 cannot represent.
std::optional<std::string> FromQt(const QString& text);

// A field's text on its way into the register; raises "Недопустимый символ!" for what the goods file cannot
// hold: a character outside the code page, a line end or the byte 26.
std::string StorableText(const QString& text);
