// The good record: its state after creation and the rules of its setters.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Good.h"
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
    EXPECT_EQ(good.Name(), "X" + std::string(31, 'x'));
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
