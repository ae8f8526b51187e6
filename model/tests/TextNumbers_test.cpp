// The table of short texts that numbers countries for the sort and the
// country list: it tells texts apart by their ends for up to 16 bytes and
// by all their bytes beyond, so every byte of every length must count.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "TextNumbers.h"

namespace {

class TextNumbersOfLength : public ::testing::TestWithParam<std::size_t> {};

// A text of the length and, for each of its bytes, the same text with that
// byte changed: all distinct, each numbered on its first appearance and
// found again under the same number.
TEST_P(TextNumbersOfLength, EveryByteTellsTextsApart) {
    const std::size_t length = GetParam();
    const std::string base(length, 'a');
    std::vector<std::string> texts{base};
    for (std::size_t at = 0; at < length; ++at) {
        std::string changed = base;
        changed[at] = 'b';
        texts.push_back(changed);
    }
    texts.emplace_back(length + 1, 'a');  // one byte longer, the same bytes

    TTextNumbers numbers;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto [number, isNew] = numbers.NumberOf(texts[i]);
        EXPECT_EQ(number, i) << "text " << i;
        EXPECT_TRUE(isNew) << "text " << i;
    }
    // Found again from other storage, in another order.
    for (std::size_t i = texts.size(); i-- > 0;) {
        const std::string copy = texts[i];
        EXPECT_EQ(numbers.Find(copy), i) << "text " << i;
        const auto [number, isNew] = numbers.NumberOf(copy);
        EXPECT_EQ(number, i) << "text " << i;
        EXPECT_FALSE(isNew) << "text " << i;
    }
    EXPECT_EQ(numbers.Size(), texts.size());
    EXPECT_EQ(numbers.Find(std::string(length + 2, 'c')), TTextNumbers::kAbsent);
}

INSTANTIATE_TEST_SUITE_P(Lengths, TextNumbersOfLength,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32),
                         ::testing::PrintToStringParamName());

// Texts that share their first and last eight bytes differ only inside.
TEST(TextNumbers, LongTextsThatDifferOnlyInside) {
    TTextNumbers numbers;
    const std::string a = "abcdefgh-X-12345678";
    const std::string b = "abcdefgh-Y-12345678";
    EXPECT_EQ(numbers.NumberOf(a).first, 0u);
    EXPECT_EQ(numbers.NumberOf(b).first, 1u);
    EXPECT_EQ(numbers.Find(a), 0u);
    EXPECT_EQ(numbers.Find(b), 1u);
}

// Many texts, so the table grows several times and keeps every number.
TEST(TextNumbers, KeepsNumbersAsItGrows) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back("country " + std::to_string(i));
    TTextNumbers numbers;
    for (const std::string& text : texts) numbers.Insert(text);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(numbers.Find(texts[i]), i);
}

}  // namespace
