// The good record: its state after creation and the rules of its setters.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Good.h"
#include "GoodsFile.h"
#include "support/GoodsTesting.h"

using goods_testing::Cp;
using goods_testing::MakeGood;
using goods_testing::MessageOf;

TEST(Good, StartsEmptyWithQuantityZero) {
    const TGood good;
    EXPECT_EQ(good.Name(), "");
    EXPECT_EQ(good.Country(), "");
    EXPECT_EQ(good.Quantity(), 0);
}

struct TQuantityCase {
    const char* Title;
    std::int32_t Value;
    const char* Message;  // empty when stored
};

class GoodQuantity : public ::testing::TestWithParam<TQuantityCase> {};

TEST_P(GoodQuantity, StoresOnlyValuesOfZeroAndMore) {
    TGood good;
    good.SetQuantity(42);
    const TQuantityCase& c = GetParam();
    EXPECT_EQ(MessageOf([&] { good.SetQuantity(c.Value); }), *c.Message ? c.Message : "<nothing raised>");
    EXPECT_EQ(good.Quantity(), *c.Message ? 42 : c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodQuantity,
    ::testing::Values(TQuantityCase{"Zero", 0, ""}, TQuantityCase{"Largest", INT32_MAX, ""},
                      TQuantityCase{"MinusOne", -1, "Количество не может быть отрицательным!"},
                      TQuantityCase{"Smallest", INT32_MIN, "Количество не может быть отрицательным!"}),
    [](const ::testing::TestParamInfo<TQuantityCase>& caseInfo) { return std::string(caseInfo.param.Title); });

TEST(Good, BlankNameIsRefusedAndTheNameStaysEmpty) {
    TGood good;
    EXPECT_EQ(MessageOf([&] { good.SetName(" \t "); }), "Строка пустая!");
    EXPECT_EQ(good.Name(), "");
}

TEST(Good, TooLongNameIsRefusedAndThePreviousNameRemains) {
    TGood good;
    good.SetName(Cp("чай"));
    EXPECT_EQ(MessageOf([&] { good.SetName(std::string(33, 'x')); }), "Слишком длинная строка!");
    EXPECT_EQ(good.Name(), Cp("Чай"));
    good.SetName(std::string(32, 'x'));
    EXPECT_EQ(good.Name(), std::string(1, 'X').append(31, 'x'));
}

TEST(Good, CountryIsNormalised) {
    TGood good;
    good.SetCountry(Cp("  гЕРМАНИЯ  "));
    EXPECT_EQ(good.Country(), Cp("Германия"));
}

TEST(Good, FailingSetterTouchesNoOtherField) {
    TGood good;
    good.SetName(Cp("Сахар"));
    good.SetCountry(Cp("Куба"));
    good.SetQuantity(5);
    EXPECT_EQ(MessageOf([&] { good.SetCountry(""); }), "Строка пустая!");
    EXPECT_EQ(MessageOf([&] { good.SetQuantity(-5); }), "Количество не может быть отрицательным!");
    EXPECT_EQ(good.Name(), Cp("Сахар"));
    EXPECT_EQ(good.Country(), Cp("Куба"));
    EXPECT_EQ(good.Quantity(), 5);
}

TEST(Good, CountryRefusedAfterANameLeavesTheNewName) {
    TGood good;
    good.SetName(Cp("рис"));
    EXPECT_EQ(MessageOf([&] { good.SetCountry(std::string(40, 'z')); }), "Слишком длинная строка!");
    EXPECT_EQ(good.Name(), Cp("Рис"));
    EXPECT_EQ(good.Country(), "");
}

// The record reader passes every field to its own setter.
TEST(Good, SetterAcceptsItsOwnField) {
    TGood good;
    good.SetName(Cp("  кофе "));
    good.SetName(good.Name());
    EXPECT_EQ(good.Name(), Cp("Кофе"));
}

// Any tail of the good's own name, of every length the rule admits: the
// setter reads the text where it lies while it writes the name over it.
TEST(Good, SetterAcceptsATailOfItsOwnField) {
    const std::string letters = Cp("аБвГдЕжЗиЙкЛмНоПрСтУфХцЧшЩъЫьЭюЯ");
    for (std::size_t length = 1; length <= letters.size(); ++length) {
        for (std::size_t from = 0; from < length; ++from) {
            TGood good;
            good.SetName(letters.substr(0, length));
            const std::string tail(good.Name().substr(from));
            good.SetName(good.Name().substr(from));
            ASSERT_EQ(good.Name(), NormalizeName(tail)) << "length " << length << ", from " << from;
        }
    }
}

TEST(Good, CopyThroughTheSettersEqualsTheSource) {
    const auto source = MakeGood("  сАХАР", "бРАЗИЛИЯ ", 120);
    TGood copy;
    copy.SetName(source.Name());
    copy.SetCountry(source.Country());
    copy.SetQuantity(source.Quantity());
    EXPECT_EQ(copy.Name(), source.Name());
    EXPECT_EQ(copy.Country(), source.Country());
    EXPECT_EQ(copy.Quantity(), source.Quantity());
    EXPECT_EQ(copy.Name(), Cp("Сахар"));
}

TEST(Good, CopyOfANewGoodFailsAtTheName) {
    const TGood source;
    TGood copy;
    EXPECT_EQ(MessageOf([&] {
                  copy.SetName(source.Name());
                  copy.SetCountry(source.Country());
              }),
              "Строка пустая!");
}

namespace {

// The three lines that FormatRecord must put for a good.
std::string RecordOf(const TGood& good) {
    std::string record;
    record.append(good.Name()).append("\r\n").append(good.Country()).append("\r\n");
    return record.append(std::to_string(good.Quantity())).append("\r\n");
}

std::string Formatted(const TGood& good) {
    std::string room(kRecordRoom, '\0');
    const char* const end = FormatRecord(good, room.data());
    return room.substr(0, static_cast<std::size_t>(end - room.data()));
}

// A text of the given length whose bytes run through the values that may
// stand anywhere in a name, 33..255, from first on.
std::string TextOfLength(std::size_t length, unsigned first) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(33 + (first + i * 37) % 223);
    return text;
}

}  // namespace

class GoodTextLength : public ::testing::TestWithParam<std::size_t> {};

// A good holds its texts in room of its own: every length up to the rule's
// 32 bytes must come back whole, and the record must hold just those bytes.
TEST_P(GoodTextLength, NameAndCountryComeBackWholeAndFormatExactly) {
    const std::size_t length = GetParam();
    for (unsigned first = 0; first < 223; first += 17) {
        const std::string name = TextOfLength(length, first);
        const std::string country = TextOfLength(length, first + 100);
        TGood good;
        good.SetName(name);
        good.SetCountry(country);
        good.SetQuantity(static_cast<std::int32_t>(length) * 1000003);
        ASSERT_EQ(good.Name(), NormalizeName(name)) << "first byte " << first;
        ASSERT_EQ(good.Country(), NormalizeName(country)) << "first byte " << first;
        ASSERT_EQ(good.Name().size(), length);
        ASSERT_EQ(Formatted(good), RecordOf(good)) << "first byte " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, GoodTextLength, ::testing::Values(1, 2, 7, 8, 9, 15, 16, 17, 31, 32),
                         ::testing::PrintToStringParamName());

// Inside a name every byte value is admitted, blanks included; a name and a
// country of 32 bytes with each value in all their inner places.
TEST(Good, HoldsEveryByteValueInsideA32ByteText) {
    for (unsigned value = 0; value < 256; ++value) {
        const std::string text = "x" + std::string(30, static_cast<char>(value)) + "Z";
        TGood good;
        good.SetName(text);
        good.SetCountry(text);
        ASSERT_EQ(good.Name(), NormalizeName(text)) << "byte " << value;
        ASSERT_EQ(good.Country(), NormalizeName(text)) << "byte " << value;
        ASSERT_EQ(Formatted(good), RecordOf(good)) << "byte " << value;
    }
}

// A shorter text stored over a longer one leaves nothing of the longer one
// behind, in the good itself or in a copy of it.
TEST(Good, AShorterTextReplacesALongerOneWhole) {
    TGood good = MakeGood(std::string(32, 'w'), std::string(32, 'q'), 7);
    good.SetName("b");
    good.SetCountry(Cp("ям"));
    const TGood copy = good;
    EXPECT_EQ(copy.Name(), "B");
    EXPECT_EQ(copy.Country(), Cp("Ям"));
    EXPECT_EQ(Formatted(copy), "B\r\n" + Cp("Ям") + "\r\n7\r\n");
}

TEST(Good, CopiesAndMovesAreWholeAndIndependent) {
    const TGood source = MakeGood(std::string(32, 'n'), std::string(32, 'c'), 2147483647);
    TGood copy = source;
    TGood moved = std::move(copy);
    EXPECT_EQ(moved, source);
    TGood assigned = MakeGood("a", "b", 1);
    assigned = moved;
    EXPECT_EQ(assigned, source);

    assigned.SetName(Cp("другое"));
    assigned.SetQuantity(0);
    EXPECT_EQ(moved, source);
    EXPECT_EQ(source.Name(), std::string(1, 'N').append(31, 'n'));
    EXPECT_EQ(source.Country(), std::string(1, 'C').append(31, 'c'));
    EXPECT_EQ(source.Quantity(), 2147483647);
}
