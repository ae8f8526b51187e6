#include "Good.h"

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

}  // namespace

// Only the Latin and the Cyrillic letters of the two contiguous ranges change
// case; Ё, ё and the other letters of the code page stay as they are.
char UpperChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 97 && b <= 122) || b >= 224) return static_cast<char>(b - 32);
    return c;
}

namespace {

char LowerChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 65 && b <= 90) || (b >= 192 && b <= 223)) return static_cast<char>(b + 32);
    return c;
}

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

// UpperChar of the first character, LowerText of the rest, in place. The
// loop works on the raw bytes without branches, so that it vectorises.
void ApplyNameCase(std::string& name) {
    char* const bytes = name.data();
    const std::size_t size = name.size();
    bytes[0] = UpperChar(bytes[0]);
    for (std::size_t i = 1; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool capital = static_cast<unsigned char>(b - 65) < 26 || static_cast<unsigned char>(b - 192) < 32;
        bytes[i] = static_cast<char>(b + (capital ? 32 : 0));
    }
}

// Stores NormalizeName(value) in field. The value is checked before the
// field is touched, so a refusal leaves it as it was; value may be field
// itself, which is then normalised where it stands. Loading a large file
// runs this twice for every good, so it allocates nothing it can avoid.
void AssignName(std::string& field, const std::string& value) {
    std::size_t first = 0;
    std::size_t last = 0;
    TrimForName(value, first, last);
    if (&field == &value) {
        field.erase(last);
        field.erase(0, first);
    } else {
        field.assign(value, first, last - first);
    }
    ApplyNameCase(field);
}

}  // namespace

std::string LowerText(const std::string& s) {
    std::string result(s);
    for (char& c : result) c = LowerChar(c);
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

namespace {

// Follows the last line of the file that the reads of a record reach. A
// read that starts at the end of the data reaches no line: the data ended
// with the line end before it.
class TLineTracker {
public:
    TLineTracker(TTextFile& file, std::int64_t& lastLine) : FFile(file), FLastLine(lastLine) {
        FLastLine = FFile.LineNumber();
    }

    void BeforeRead() { FLineExists = !FFile.Eof(); }
    void AfterRead() {
        if (FLineExists) FLastLine = FFile.LineNumber();
    }

private:
    TTextFile& FFile;
    std::int64_t& FLastLine;
    bool FLineExists = false;
};

}  // namespace

void TGood::ReadFrom(TTextFile& file) {
    std::int64_t lastLine = 0;
    ReadFrom(file, lastLine);
}

// All three lines are read before anything is validated, so a record whose
// quantity cannot be read reports that first. Whatever fails, the good goes
// back to the state of a new one and the caller gets the general error.
void TGood::ReadFrom(TTextFile& file, std::int64_t& lastLine) {
    TLineTracker lines(file, lastLine);
    try {
        lines.BeforeRead();
        file.ReadLine(FName);
        lines.AfterRead();
        file.ReadLn();
        CheckIO(file);
        lines.BeforeRead();
        file.ReadLine(FCountry);
        lines.AfterRead();
        file.ReadLn();
        CheckIO(file);
        lines.BeforeRead();
        file.ReadInt(FQuantity);
        lines.AfterRead();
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
