// The name rule: trimming of blanks, the two refusals and the case mapping
// over the bytes of code page 1251.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Cp1251.h"
#include "Good.h"
#include "support/GoodsTesting.h"

using goods_testing::Cp;
using goods_testing::MessageOf;

namespace {

// What the case functions must do to one byte, derived from the code page's
// own table: exactly the Latin letters and the 32 basic Cyrillic letters
// А–Я / а–я pair up; Ё, ё, Є, І and the rest are never mapped.
char ExpectedUpper(unsigned char byte) {
    const char16_t code = cp1251::Table()[byte];
    const bool latinSmall = code >= u'a' && code <= u'z';
    const bool cyrillicSmall = code >= u'\u0430' && code <= u'\u044F';
    if (!latinSmall && !cyrillicSmall) return static_cast<char>(byte);
    return static_cast<char>(*cp1251::ByteFor(static_cast<char32_t>(code - 0x20)));
}

char ExpectedLower(unsigned char byte) {
    const char16_t code = cp1251::Table()[byte];
    const bool latinCapital = code >= u'A' && code <= u'Z';
    const bool cyrillicCapital = code >= u'\u0410' && code <= u'\u042F';
    if (!latinCapital && !cyrillicCapital) return static_cast<char>(byte);
    return static_cast<char>(*cp1251::ByteFor(static_cast<char32_t>(code + 0x20)));
}

}  // namespace

TEST(CaseFunctions, MapEveryByteAsTheCodePageCasePairsSay) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const char c = static_cast<char>(byte);
        EXPECT_EQ(UpperChar(c), ExpectedUpper(byte)) << "byte " << value;
        EXPECT_EQ(LowerText(std::string(1, c)), std::string(1, ExpectedLower(byte))) << "byte " << value;
    }
}

TEST(CaseFunctions, LeaveYoAndTheOtherLettersOutsideTheRangesAlone) {
    for (const char* letter : {"Ё", "ё", "Є", "є", "І", "і", "Ї", "ї", "Ў", "ў"}) {
        const std::string byte = Cp(letter);
        EXPECT_EQ(UpperChar(byte[0]), byte[0]) << letter;
        EXPECT_EQ(LowerText(byte), byte) << letter;
    }
}

TEST(CaseFunctions, LowerTextKeepsLengthAndEveryByteValue) {
    std::string all;
    for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
    const std::string lowered = LowerText(all);
    ASSERT_EQ(lowered.size(), all.size());
    EXPECT_EQ(lowered[0], '\0');
    EXPECT_EQ(LowerText(""), "");
}

// Longer texts are lowered several bytes at a time: every byte value, at
// every place of such a group and beside varied neighbours, must still be
// lowered on its own, with nothing spilling into the bytes around it.
TEST(CaseFunctions, LowerTextMapsEveryByteAtEveryPlaceOfALongText) {
    for (std::size_t length = 1; length <= 40; ++length) {
        for (int value = 0; value < 256; ++value) {
            std::string text(length, '\0');
            for (std::size_t i = 0; i < length; ++i) {
                text[i] = static_cast<char>((value + static_cast<int>(i) * 37) % 256);
            }
            const std::string lowered = LowerText(text);
            ASSERT_EQ(lowered.size(), length);
            for (std::size_t i = 0; i < length; ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                ASSERT_EQ(lowered[i], ExpectedLower(byte)) << "byte " << int{byte} << " at " << i << " of " << length;
            }
            // Named, not temporaries: "X" + a temporary string makes GCC 12
            // at -O3 warn falsely (-Wrestrict) about the insert at its front.
            const std::string head = text.substr(0, std::min<std::size_t>(length, 30));
            const std::string headLowered = LowerText(head);
            ASSERT_EQ(NormalizeName("x" + head + "Z"), "X" + headLowered + "z")
                << "length " << length << ", first byte " << value;
        }
    }
}

TEST(NameRule, EverySingleByteIsABlankOrBecomesItsUpperCase) {
    for (int value = 0; value < 256; ++value) {
        const std::string text(1, static_cast<char>(value));
        if (value <= 32) {
            EXPECT_EQ(MessageOf([&] { NormalizeName(text); }), "Строка пустая!") << "byte " << value;
        } else {
            EXPECT_EQ(NormalizeName(text), std::string(1, UpperChar(text[0]))) << "byte " << value;
        }
    }
}

TEST(NameRule, EveryLaterByteIsLoweredAsLowerTextLowersIt) {
    for (int value = 0; value < 256; ++value) {
        const std::string inner(1, static_cast<char>(value));
        const std::string innerLowered = LowerText(inner);  // named, as above
        EXPECT_EQ(NormalizeName("x" + inner + "Z"), "X" + innerLowered + "z") << "byte " << value;
    }
}

struct TNameCase {
    const char* Title;
    std::string Input;     // code page 1251
    std::string Expected;  // code page 1251, or empty when refused
    const char* Message;   // UTF-8, or empty when accepted
};

class NameRuleCases : public ::testing::TestWithParam<TNameCase> {};

TEST_P(NameRuleCases, NormalisesOrRefuses) {
    const TNameCase& c = GetParam();
    if (*c.Message == '\0') {
        EXPECT_EQ(NormalizeName(c.Input), c.Expected);
    } else {
        EXPECT_EQ(MessageOf([&] { NormalizeName(c.Input); }), c.Message);
    }
}

const std::string kLetters32 = Cp("абвгдеёжзийклмнопрстуфхцчшщъыьэю");
const std::string kLatin33(33, 'a');

// The texts below that start with a literal append to it: a literal + a
// temporary string makes GCC 12 at -O3 warn falsely (-Wrestrict).

INSTANTIATE_TEST_SUITE_P(
    Table, NameRuleCases,
    ::testing::Values(
        TNameCase{"TrimsAndNormalises", Cp("  сАХАР\t"), Cp("Сахар"), ""}, TNameCase{"Empty", "", "", "Строка пустая!"},
        TNameCase{"BlanksOnly", " \t\r\n \x01\x1f ", "", "Строка пустая!"},
        TNameCase{"LongBlanksOnly", std::string(100, ' '), "", "Строка пустая!"},
        TNameCase{"ThirtyTwoBetweenBlanks", "   " + kLetters32 + "\t\t", Cp("А") + kLetters32.substr(1), ""},
        TNameCase{"ThirtyTwoThenSpace", std::string(32, 'b') + " ", std::string("B").append(31, 'b'), ""},
        TNameCase{"ThirtyThreeLetters", kLatin33, "", "Слишком длинная строка!"},
        TNameCase{"ThirtyThreeBetweenBlanks", "  " + kLatin33 + "  ", "", "Слишком длинная строка!"},
        TNameCase{"SingleCyrillic", Cp("я"), Cp("Я"), ""}, TNameCase{"SingleDigit", "7", "7", ""},
        TNameCase{"DigitFirst", Cp("7 ОЗЁР"), Cp("7 озЁр"), ""}, TNameCase{"SmallYoFirst", Cp("ёлка"), Cp("ёлка"), ""},
        TNameCase{"CapitalYoFirst", Cp("ЁЛКА"), Cp("Ёлка"), ""}, TNameCase{"LatinSmall", "usa", "Usa", ""},
        TNameCase{"LatinWords", "NEW YORK", "New york", ""},
        TNameCase{"LaterWordsLowered", Cp("южная  КОРЕЯ"), Cp("Южная  корея"), ""},
        TNameCase{"InnerControlBytesKept",
                  "a\tB\x01"
                  "C",
                  "A\tb\x01"
                  "c",
                  ""},
        TNameCase{"DeleteIsNotBlank", "\x7f", "\x7f", ""},
        TNameCase{"NoBreakSpaceKeptAtEnds",
                  "\xa0"
                  "a\xa0",
                  "\xa0"
                  "a\xa0",
                  ""},
        TNameCase{"NoBreakSpaceCounts", std::string("\xa0").append(32, 'a'), "", "Слишком длинная строка!"}),
    [](const ::testing::TestParamInfo<TNameCase>& caseInfo) { return std::string(caseInfo.param.Title); });

TEST(NameRule, IsIdempotentOnRandomTexts) {
    std::mt19937 random(1251);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
        std::string once;
        try {
            once = NormalizeName(text);
        } catch (const Exception&) {
            continue;
        }
        ++accepted;
        EXPECT_EQ(NormalizeName(once), once);
        EXPECT_GE(once.size(), 1u);
        EXPECT_LE(once.size(), 32u);
    }
    EXPECT_GT(accepted, 1000);
}
