/*
 * Converts text between UTF-8 and code page 1251 through one 256-entry table built at compile
 * time. Towards UTF-8 the byte is the table index; the other way a TUtf8Reader gathers bytes into
 * code points, and ByteFor searches the table for each. What cannot be converted becomes '?', so
 * FromUtf8 reports no failure.
 */
#include "Cp1251.h"

#include "Utf8Text.h"

namespace cp1251 {

namespace {

// The upper half of code page 1251, the lower half being ASCII; 0x98 has no character there and keeps its own value.
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr std::array<char16_t, 256> kTable = [] {
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = b < 0x80 ? static_cast<char16_t>(b) : kUpperHalf[b - 0x80];
    return table;
}();

// Three bytes are the longest form needed, as table entries are 16 bits wide. 0x0416 takes the
// middle branch and gives 0xD0 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

const std::array<char16_t, 256>& Table() { return kTable; }

std::optional<unsigned char> ByteFor(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
    // The search can start at 0x80, since smaller code points have already returned as themselves.
    for (std::size_t b = 0x80; b < kTable.size(); ++b) {
        if (kTable[b] == codePoint) return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    TUtf8Reader reader;
    for (const char c : utf8) {
        // Asked before Take, which may change the reader's state: the answer tells a character cut
        // short from a stray byte.
        const bool inCharacter = reader.InCharacter();
        TUtf8Reader::TStep step = reader.Take(static_cast<unsigned char>(c));
        // A byte that cuts a character short may start the next one.
        if (step == TUtf8Reader::TStep::Broken && inCharacter) {
            // This '?' stands for the unfinished character; the same byte is then taken again and
            // judged on its own.
            out += '?';
            step = reader.Take(static_cast<unsigned char>(c));
        }
        if (step == TUtf8Reader::TStep::Pending) continue;
        const auto byte = step == TUtf8Reader::TStep::Character ? ByteFor(reader.CodePoint()) : std::nullopt;
        // A stray byte and a character that the code page lacks both end here as one '?'.
        out += byte ? static_cast<char>(*byte) : '?';
    }
    // Text that ends inside a character still shows the loss.
    if (reader.InCharacter()) out += '?';
    return out;
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    // An estimate: 0x2116 needs three bytes, and the string then grows by itself.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) AppendUtf8(out, kTable[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace cp1251
