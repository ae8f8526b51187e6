// One good of the register and the name rule for names and countries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TTextFile;

// The case functions of the name rule, over the bytes of code page 1251.
char UpperChar(char c);
std::string LowerText(const std::string& s);

// Trims blanks (bytes 0..32) at both ends, refuses an empty text
// ("Строка пустая!") and one longer than 32 bytes ("Слишком длинная
// строка!"), and returns it with the first character upper case and all
// others lower case.
std::string NormalizeName(const std::string& s);

class TGood {
public:
    TGood() = default;
    TGood(const TGood&) = delete;
    TGood& operator=(const TGood&) = delete;

    // Goods are made and freed one by one, as ever, but their memory comes
    // from a pool of large blocks: a loaded register holds a million goods,
    // and the pool makes each one cheaper to make and smaller than the
    // general allocator does.
    static void* operator new(std::size_t size);
    static void operator delete(void* good, std::size_t size) noexcept;

    const std::string& Name() const noexcept { return FName; }
    const std::string& Country() const noexcept { return FCountry; }
    std::int32_t Quantity() const noexcept { return FQuantity; }

    void SetName(const std::string& value);
    void SetCountry(const std::string& value);
    void SetQuantity(std::int32_t value);

    // The three lines of one record of the goods file.
    void WriteTo(TTextFile& file) const;
    // The longest record that FormatRecord makes.
    static const std::size_t RecordRoom;
    // Puts the record's three lines at at, which has room for RecordRoom
    // bytes, and returns their end; nullptr, with nothing put, when a field
    // is longer than the name rule allows (no setter leaves one so).
    char* FormatRecord(char* at) const;
    void ReadFrom(TTextFile& file);
    // The same, and sets lastLine to the last line of the file that the
    // record's reads reached, also when it fails.
    void ReadFrom(TTextFile& file, std::int64_t& lastLine);

private:
    std::string FName;
    std::string FCountry;
    std::int32_t FQuantity = 0;
};
