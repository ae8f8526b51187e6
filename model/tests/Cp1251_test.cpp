// Code page 1251 both ways, and the one reading of UTF-8 that the
// conversion and the check of a file's texts share.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Cp1251.h"
#include "Utf8Text.h"

namespace {

// Passes only if ToUtf8 gives each of the 256 bytes a text of its own, unassigned ones included.
// The count in the string's constructor keeps byte 0 as a text of one byte.
TEST(Cp1251, EveryByteGoesToUtf8AndBack) {
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        EXPECT_EQ(cp1251::FromUtf8(cp1251::ToUtf8(byte)), byte) << "byte " << value;
    }
}

struct TUtf8Case {
    const char* Name;
    std::string Bytes;
    std::string InCodePage;  // what FromUtf8 makes of them
    // False for plain ASCII too: it is valid, but has no character of several bytes to tell it by.
    bool Utf8;               // whether a line of them looks like UTF-8
};

// GoogleTest finds this by the argument's type and shows the case's name in place of the raw
// bytes.
void PrintTo(const TUtf8Case& test, std::ostream* out) { *out << test.Name; }

class Utf8Reading : public ::testing::TestWithParam<TUtf8Case> {};

TEST_P(Utf8Reading, ConversionAndCheckReadAlike) {
    EXPECT_EQ(cp1251::FromUtf8(GetParam().Bytes), GetParam().InCodePage);
    TUtf8Checker checker;
    checker.TakeLine(GetParam().Bytes);
    EXPECT_EQ(checker.LooksLikeUtf8(), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Reading,
                         ::testing::Values(TUtf8Case{"Cyrillic", "Ёж", "\xA8\xE6", true},
                                           TUtf8Case{"Ascii", "Tea", "Tea", false},
                                           TUtf8Case{"ThreeBytes", "\xE2\x84\x96", "\xB9", true},       // №
                                           TUtf8Case{"OutsideTheCodePage", "\xE2\x82\xBD", "?", true},  // ₽
                                           TUtf8Case{"FourBytes", "\xF0\x9F\x8D\xB5", "?", true},
                                           TUtf8Case{"Overlong", "\xC0\xAF", "??", false},
                                           TUtf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", "???", false},
                                           TUtf8Case{"Surrogate", "\xED\xA0\x80", "???", false},
                                           TUtf8Case{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", "????", false},
                                           TUtf8Case{"LoneContinuation", "a\x80", "a?", false},
                                           TUtf8Case{"CutAtTheEnd", "\xD0\xB9\xD0", "\xE9?", false},
                                           TUtf8Case{"CodePage1251", "\xD7\xE0\xE9", "???", false}),
                         [](const ::testing::TestParamInfo<TUtf8Case>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(param.param.Name);
                         });

// A line the reader kept only the start of may end inside a character.
TEST(Utf8Checker, LineCutInsideACharacterStillLooksLikeUtf8) {
    // D0 B9 is a whole character and the last D0 only begins one, which cut excuses. The ASCII
    // line after it leaves the verdict as it was.
    TUtf8Checker cut;
    cut.TakeLine("\xD0\xB9\xD0", /*cut=*/true);
    cut.TakeLine("Usa");
    EXPECT_TRUE(cut.LooksLikeUtf8());
    // Without cut the same unfinished D0 marks the text broken, and no later line can undo that.
    TUtf8Checker whole;
    whole.TakeLine("\xD0\xB9\xD0");
    EXPECT_FALSE(whole.LooksLikeUtf8());
}

}  // namespace
