#include "Cp1251Text.h"

#include "Cp1251.h"
#include "Errors.h"

QString ToQt(std::string_view bytes) {
    const auto& table = cp1251::Table();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) *out++ = QChar(table[static_cast<unsigned char>(c)]);
    return text;
}

std::optional<std::string> FromQt(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        // Surrogates never map: the code page holds no character beyond U+FFFF.
        const auto byte = ch.isSurrogate() ? std::nullopt : cp1251::ByteFor(ch.unicode());
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string StorableText(const QString& text) {
    const auto bytes = FromQt(text);
    // Refused also at the ends, where the name rule would trim them: what is stored is what was typed.
    if (!bytes || bytes->find_first_of(std::string_view("\n\r\x1a", 3)) != std::string::npos)
        throw Exception(cp1251::FromUtf8("Недопустимый символ!"));
    return *bytes;
}
