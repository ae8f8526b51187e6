// One good of the register and the name rule for names and countries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest name or country, in bytes, that the name rule admits.
inline constexpr std::size_t kMaxNameLength = 32;

// The name rule's blanks, which it trims: the bytes 0 to 32.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The case functions of the name rule, over the bytes of code page 1251.
char UpperChar(char c);
std::string LowerText(const std::string& s);

// Trims blanks at both ends, refuses an empty text ("Строка пустая!") and one longer than 32 bytes
// ("Слишком длинная строка!"), and returns it with the first character upper case, the others lower case.
std::string NormalizeName(const std::string& s);

// A good holds its texts itself, as the name rule bounds them, so a register is one contiguous block.
class TGood {
public:
    // Each text is the start of the kMaxNameLength bytes the good holds, which may be copied whole.
    std::string_view Name() const noexcept { return FName.View(); }
    std::string_view Country() const noexcept { return FCountry.View(); }
    std::int32_t Quantity() const noexcept { return FQuantity; }

    // The setters check the value first, so a refusal leaves the good as it was; it may be the good's own.
    void SetName(std::string_view value);
    void SetCountry(std::string_view value);
    void SetQuantity(std::int32_t value);

    friend bool operator==(const TGood& a, const TGood& b) noexcept {
        return a.Name() == b.Name() && a.Country() == b.Country() && a.Quantity() == b.Quantity();
    }

private:
    // A text of the name rule; the bytes past Size mean nothing.
    struct TShortText {
        std::uint8_t Size = 0;
        char Bytes[kMaxNameLength] = {};

        std::string_view View() const noexcept { return {Bytes, Size}; }
        void Assign(std::string_view value);
    };

    TShortText FName;
    TShortText FCountry;
    std::int32_t FQuantity = 0;
};
