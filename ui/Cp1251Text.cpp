#include "Cp1251Text.h"

#include "Cp1251.h"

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
