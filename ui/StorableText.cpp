#include "StorableText.h"

#include "Cp1251.h"
#include "Cp1251Text.h"
#include "Errors.h"

std::string StorableText(const QString& text) {
    const auto bytes = FromQt(text);
    // Refused anywhere in the text, even at the ends where the name rule
    // would trim them away: what is stored is then always what was typed.
    if (!bytes || bytes->find_first_of(std::string_view("\n\r\x1a", 3)) != std::string::npos)
        throw Exception(cp1251::FromUtf8("Недопустимый символ!"));
    return *bytes;
}
