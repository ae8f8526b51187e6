#include "Good.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "Cp1251.h"
#include "Errors.h"
#include "TextFile.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

const std::string& EmptyTextMessage() {
    static const std::string message = cp1251::FromUtf8("Строка пустая!");
    return message;
}

const std::string& TooLongMessage() {
    static const std::string message = cp1251::FromUtf8("Слишком длинная строка!");
    return message;
}

const std::string& NegativeQuantityMessage() {
    static const std::string message = cp1251::FromUtf8("Количество не может быть отрицательным!");
    return message;
}

constexpr std::size_t MaxNameLength = 32;

// Only the Latin and the Cyrillic letters of the two contiguous ranges change
// case; Ё, ё and the other letters of the code page stay as they are.
constexpr bool IsSmall(unsigned b) { return (b >= 97 && b <= 122) || b >= 224; }
constexpr bool IsCapital(unsigned b) { return (b >= 65 && b <= 90) || (b >= 192 && b <= 223); }

// The case functions as tables of the 256 byte values: names are short, and
// a lookup per byte is cheaper on them than any loop that vectorises.
using TCaseTable = std::array<unsigned char, 256>;

constexpr TCaseTable MakeCaseTable(bool upper) {
    TCaseTable table{};
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned mapped = upper ? (IsSmall(b) ? b - 32 : b) : (IsCapital(b) ? b + 32 : b);
        table[b] = static_cast<unsigned char>(mapped);
    }
    return table;
}

constexpr TCaseTable UpperTable = MakeCaseTable(true);
constexpr TCaseTable LowerTable = MakeCaseTable(false);

char MapCase(const TCaseTable& table, char c) { return static_cast<char>(table[static_cast<unsigned char>(c)]); }

}  // namespace

char UpperChar(char c) { return MapCase(UpperTable, c); }

namespace {

// The bytes [first, last) of a text that the name rule keeps, or the
// rule's refusal.
void TrimForName(const std::string& s, std::size_t& first, std::size_t& last) {
    first = 0;
    last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;

    if (first == last) throw Exception(EmptyTextMessage());
    if (last - first > MaxNameLength) throw Exception(TooLongMessage());
}

// UpperChar of the first character, LowerText of the rest, in place.
void ApplyNameCase(std::string& name) {
    char* const bytes = name.data();
    const std::size_t size = name.size();
    bytes[0] = MapCase(UpperTable, bytes[0]);
    for (std::size_t i = 1; i < size; ++i) bytes[i] = MapCase(LowerTable, bytes[i]);
}

// Stores NormalizeName(value) in field. The value is checked before the
// field is touched, so a refusal leaves it as it was; value may be field
// itself, which is then normalised where it stands. Loading a large file
// runs this twice for every good, so it allocates nothing it can avoid.
void AssignName(std::string& field, const std::string& value) {
    std::size_t first = 0;
    std::size_t last = 0;
    TrimForName(value, first, last);
    if (&field != &value) {
        field.assign(value, first, last - first);
    } else if (first != 0 || last != field.size()) {
        field.erase(last);
        field.erase(0, first);
    }
    ApplyNameCase(field);
}

}  // namespace

std::string LowerText(const std::string& s) {
    std::string result(s);
    for (char& c : result) c = MapCase(LowerTable, c);
    return result;
}

std::string NormalizeName(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = 0;
    TrimForName(s, first, last);
    std::string result(s, first, last - first);
    ApplyNameCase(result);
    return result;
}

void TGood::SetName(const std::string& value) { AssignName(FName, value); }

void TGood::SetCountry(const std::string& value) { AssignName(FCountry, value); }

void TGood::SetQuantity(std::int32_t value) {
    if (value < 0) throw Exception(NegativeQuantityMessage());
    FQuantity = value;
}

void TGood::WriteTo(TTextFile& file) const {
    file.Write(FName);
    file.WriteLn();
    CheckIO(file);
    file.Write(FCountry);
    file.WriteLn();
    CheckIO(file);
    file.WriteInt(FQuantity);
    file.WriteLn();
    CheckIO(file);
    file.Flush();
    CheckIO(file);
}

// All three lines are read before anything is validated, so a record whose
// quantity cannot be read reports that first. Whatever fails, the good goes
// back to the state of a new one and the caller gets the general error.
void TGood::ReadFrom(TTextFile& file) {
    try {
        file.ReadLine(FName);
        file.ReadLn();
        CheckIO(file);
        file.ReadLine(FCountry);
        file.ReadLn();
        CheckIO(file);
        file.ReadInt(FQuantity);
        file.ReadLn();
        CheckIO(file);
        SetName(FName);
        SetCountry(FCountry);
        SetQuantity(FQuantity);
    } catch (const Exception& error) {
        FName.clear();
        FCountry.clear();
        FQuantity = 0;
        throw Exception(error.Message());
    }
}

// A read that starts at the end of the data reaches no line: the data
// ended with the line end before it. The record's first line counts even
// when nothing of it could be read.
void TGood::ReadFrom(TTextFile& file, std::int64_t& lastLine) {
    const std::int64_t firstLine = file.LineNumber();
    try {
        ReadFrom(file);
    } catch (const Exception&) {
        lastLine = std::max(firstLine, file.LastLineReached());
        throw;
    }
    lastLine = std::max(firstLine, file.LastLineReached());
}
