// One good of the register and the name rule for names and countries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Utf8Text.h"

class TTextFile;

// The longest name or country, in bytes, that the name rule admits.
inline constexpr std::size_t kMaxNameLength = 32;

// The case functions of the name rule, over the bytes of code page 1251.
char UpperChar(char c);
std::string LowerText(const std::string& s);

// Trims blanks (bytes 0..32) at both ends, refuses an empty text
// ("Строка пустая!") and one longer than 32 bytes ("Слишком длинная
// строка!"), and returns it with the first character upper case and all
// others lower case.
std::string NormalizeName(const std::string& s);

// A good is a plain value: the name rule bounds both texts, so the good
// holds them itself, and a register of goods is one contiguous block with
// nothing else to allocate or free.
class TGood {
public:
    std::string_view Name() const noexcept { return FName.View(); }
    std::string_view Country() const noexcept { return FCountry.View(); }
    std::int32_t Quantity() const noexcept { return FQuantity; }

    // The setters check the value before they change anything, so a
    // refusal leaves the good as it was. The value may be the good's own.
    void SetName(std::string_view value);
    void SetCountry(std::string_view value);
    void SetQuantity(std::int32_t value);

    // The longest record that FormatRecord makes.
    static const std::size_t kRecordRoom;
    // Puts the record's three lines of the goods file at at, which has room
    // for kRecordRoom bytes, and returns their end.
    char* FormatRecord(char* at) const;
    // Reads one record of the goods file (see TRecordReader::Read).
    void ReadFrom(TTextFile& file);
    // The same, and sets lastLine to the last line of the file that the
    // record's reads reached, also when it fails.
    void ReadFrom(TTextFile& file, std::int64_t& lastLine);

    friend bool operator==(const TGood& a, const TGood& b) noexcept {
        return a.Name() == b.Name() && a.Country() == b.Country() && a.Quantity() == b.Quantity();
    }

private:
    // A text of the name rule; the bytes past Size mean nothing.
    struct TShortText {
        std::uint8_t Size = 0;
        char Bytes[kMaxNameLength] = {};

        std::string_view View() const noexcept { return {Bytes, Size}; }
        // Stores NormalizeName(value), or raises its refusal and keeps the
        // text as it was.
        void Assign(std::string_view value);
    };

    TShortText FName;
    TShortText FCountry;
    std::int32_t FQuantity = 0;
};

// Reads the records of a goods file one after another. The lines go into
// buffers kept from one record to the next: a load reads two lines a good,
// and fresh buffers would be allocated for every text of 16 bytes or more.
// On one core, zakromnik-check on a million goods takes 225 ms so against
// 243 ms with fresh buffers (best of eleven).
class TRecordReader {
public:
    // All three lines are read before anything is validated, so a record
    // whose quantity cannot be read reports that first. Whatever fails, the
    // good goes back to the state of a new one and the caller gets the
    // general error.
    void Read(TTextFile& file, TGood& good);

    // Whether the names and countries read so far, as in the file, are UTF-8.
    bool TextsLookLikeUtf8() const noexcept { return FUtf8.LooksLikeUtf8(); }

private:
    std::string FName;
    std::string FCountry;
    TUtf8Checker FUtf8;
};
