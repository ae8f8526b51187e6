// The goods collection: creation, access by position, replacing, deleting,
// appending, the country list and InArray.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Goods.h"
#include "support/GoodsTesting.h"

using goods_testing::Cp;
using goods_testing::MakeGood;
using goods_testing::MessageOf;

namespace {

const char* const kOutOfRange = "Индекс выходит за пределы массива!";

// A register of goods named A, B, C... each from its own country and of its
// own quantity, and copies of its goods, to tell that every good keeps all
// its fields wherever it moves.
class GoodsABC : public ::testing::Test {
protected:
    void SetUp() override {
        std::int32_t quantity = 10;
        for (const char* name : {"A", "B", "C"}) {
            FGoods.Add(MakeGood(name, std::string("Land ") + name, ++quantity));
            FAdded.push_back(FGoods.Get(FGoods.Count()));
        }
    }

    std::string Names() const {
        std::string names;
        for (std::int32_t i = 1; i <= FGoods.Count(); ++i) names += FGoods.Get(i).Name();
        return names;
    }

    TGoods FGoods;
    std::vector<TGood> FAdded;
};

}  // namespace

TEST(Goods, CreatedEmpty) {
    TGoods goods(0);
    EXPECT_EQ(goods.Count(), 0);
    EXPECT_EQ(MessageOf([&] { goods.Get(1); }), kOutOfRange);
    EXPECT_TRUE(goods.GetCountries().empty());
}

TEST(Goods, NegativeSizeIsRefused) {
    EXPECT_EQ(MessageOf([] { TGoods goods(-1); }), "Отрицательный размер массива!");
}

TEST(Goods, CreatedWithNewGoods) {
    TGoods goods(3);
    ASSERT_EQ(goods.Count(), 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(goods.Get(i).Name(), "");
        EXPECT_EQ(goods.Get(i).Country(), "");
        EXPECT_EQ(goods.Get(i).Quantity(), 0);
    }
    EXPECT_NE(&goods.Get(1), &goods.Get(2));
    EXPECT_EQ(goods.GetCountries(), TStringArray{""});
}

TEST_F(GoodsABC, GetChecksTheBounds) {
    EXPECT_EQ(MessageOf([&] { FGoods.Get(0); }), kOutOfRange);
    EXPECT_EQ(MessageOf([&] { FGoods.Get(4); }), kOutOfRange);
    EXPECT_EQ(MessageOf([&] { FGoods.Get(-2147483647 - 1); }), kOutOfRange);
    EXPECT_EQ(FGoods.Get(3), FAdded[2]);
}

TEST_F(GoodsABC, PutReplacesTheGoodAtThePosition) {
    TGood good = MakeGood("New", "Land", 2);
    const TGood added = good;
    FGoods.Put(2, std::move(good));
    EXPECT_EQ(Names(), "ANewC");
    EXPECT_EQ(FGoods.Get(2), added);
    EXPECT_EQ(FGoods.Get(1), FAdded[0]);
    EXPECT_EQ(FGoods.Get(3), FAdded[2]);
}

TEST_F(GoodsABC, PutOutOfRangeChangesNothingAndTheCallerKeepsTheGood) {
    for (const std::int32_t position : {0, 4}) {
        TGood good = MakeGood("New", "Land", 2);
        const TGood passed = good;
        EXPECT_EQ(MessageOf([&] { FGoods.Put(position, std::move(good)); }), kOutOfRange);
        EXPECT_EQ(good, passed) << "position " << position;
        EXPECT_EQ(Names(), "ABC");
        EXPECT_EQ(FGoods.Count(), 3);
    }
}

TEST_F(GoodsABC, DeleteFirstClosesTheGap) {
    FGoods.Delete(1);
    EXPECT_EQ(Names(), "BC");
    EXPECT_EQ(FGoods.Count(), 2);
    EXPECT_EQ(FGoods.Get(1), FAdded[1]);
}

TEST_F(GoodsABC, DeleteLast) {
    FGoods.Delete(3);
    EXPECT_EQ(Names(), "AB");
    EXPECT_EQ(MessageOf([&] { FGoods.Get(3); }), kOutOfRange);
}

// Not checked at all once: a wrong position freed a good that was not
// there. Now it is refused like a wrong Get.
TEST_F(GoodsABC, DeleteOutOfRangeIsRefusedAndChangesNothing) {
    for (const std::int32_t position : {0, 4, -1}) {
        EXPECT_EQ(MessageOf([&] { FGoods.Delete(position); }), kOutOfRange) << position;
        EXPECT_EQ(Names(), "ABC");
    }
}

TEST_F(GoodsABC, AddAfterDeletionsKeepsEveryGoodIntact) {
    FGoods.Delete(1);
    FGoods.Add(MakeGood("D", "Land", 4));
    EXPECT_EQ(Names(), "BCD");
    EXPECT_EQ(FGoods.Get(1), FAdded[1]);
    EXPECT_EQ(FGoods.Get(2), FAdded[2]);

    FGoods.Delete(3);
    FGoods.Delete(1);
    FGoods.Delete(1);
    EXPECT_EQ(FGoods.Count(), 0);
    for (const char* name : {"E", "F", "G"}) FGoods.Add(MakeGood(name, "Land", 1));
    EXPECT_EQ(Names(), "EFG");
}

TEST(Goods, CountriesInTheOrderOfFirstAppearance) {
    TGoods goods;
    for (const char* country : {"Китай", "Индия", "Китай", "Бразилия", "Индия"}) {
        goods.Add(MakeGood("Товар", country, 1));
    }
    EXPECT_EQ(goods.GetCountries(), (TStringArray{Cp("Китай"), Cp("Индия"), Cp("Бразилия")}));
}

TEST(Goods, CountriesDifferInOneByteAreTwo) {
    TGoods goods;
    goods.Add(MakeGood("a", "ёж", 1));
    goods.Add(MakeGood("b", "Ёж", 1));
    goods.Add(MakeGood("c", "ёж", 1));
    EXPECT_EQ(goods.GetCountries(), (TStringArray{Cp("ёж"), Cp("Ёж")}));
}

// Hundreds of countries that differ only in their middle bytes, each met
// several times, against the plain first-appearance rule.
TEST(Goods, ManyCountriesAlikeAtBothEnds) {
    TGoods goods;
    for (int round = 0; round < 3; ++round) {
        for (int number = 0; number < 600; number += round + 1) {
            const std::string middle = std::to_string(1000 + (number * 7919) % 600);
            goods.Add(MakeGood("Товар", "Абвгдежзи " + middle + " клмнопрст", 1));
        }
    }
    TStringArray expected;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        if (!InArray(goods.Get(i).Country(), expected)) expected.emplace_back(goods.Get(i).Country());
    }
    EXPECT_EQ(expected.size(), 600u);
    EXPECT_EQ(goods.GetCountries(), expected);
}

// A register of 600,000 goods: new countries keep appearing all along, each
// first met at a random place and met again far before and after, so that
// only the order of first appearance over the whole register is right.
TEST(Goods, CountriesOfALargeRegisterInTheOrderOfFirstAppearance) {
    constexpr int kGoods = 600000;
    std::mt19937 random(20261222);
    TGoods goods;
    TStringArray expected;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < kGoods; ++i) {
        // Up to 3,000 countries, the newer ones rarer at first.
        const int known = 1 + i / 200;
        std::uniform_int_distribution<int> pick(0, std::min(known, 3000) - 1);
        const int number = i % 97 == 0 ? i / 200 : pick(random);
        const std::string country = "Страна " + std::to_string(number * 7919 % 10007);
        goods.Add(MakeGood("Товар", country, 1));
        const std::string stored(goods.Get(goods.Count()).Country());
        if (seen.insert(stored).second) expected.push_back(stored);
    }
    ASSERT_GT(expected.size(), 2000u);
    EXPECT_EQ(goods.GetCountries(), expected);
}

// Goods appended one by one move from the general allocator's blocks to
// blocks mapped from the system as the register grows (from about 58,000
// goods on); every good keeps its fields through each move, a deletion and
// the sort's moves in place.
TEST(Goods, GoodsKeptAsTheirStorageGrowsPastMappedBlocks) {
    constexpr int kGoods = 200000;
    TGoods goods;
    auto nameOf = [](int i) { return "Товар " + std::to_string(i); };
    for (int i = 0; i < kGoods; ++i) goods.Add(MakeGood(nameOf(i), i % 2 == 0 ? "Бразилия" : "Австрия", i));
    goods.Delete(1);
    ASSERT_EQ(goods.Count(), kGoods - 1);
    for (int i = 1; i < kGoods; ++i) {
        const TGood& good = goods.Get(i);
        ASSERT_EQ(good.Quantity(), i);
        ASSERT_EQ(std::string(good.Name()), Cp(nameOf(i)));
    }
    goods.SortByCountry();
    EXPECT_EQ(std::string(goods.Get(1).Country()), Cp("Австрия"));
    EXPECT_EQ(std::string(goods.Get(kGoods - 1).Country()), Cp("Бразилия"));
    std::int64_t sum = 0;
    for (int i = 1; i < kGoods; ++i) sum += goods.Get(i).Quantity();
    EXPECT_EQ(sum, std::int64_t{kGoods} * (kGoods - 1) / 2);
}

struct TInArrayCase {
    const char* Title;
    std::string S;
    TStringArray A;
    bool Expected;
};

class InArrayCases : public ::testing::TestWithParam<TInArrayCase> {};

TEST_P(InArrayCases, ComparesWholeStringsByteForByte) {
    EXPECT_EQ(InArray(GetParam().S, GetParam().A), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InArrayCases,
                         ::testing::Values(TInArrayCase{"Present", Cp("Китай"), {Cp("Индия"), Cp("Китай")}, true},
                                           TInArrayCase{"OtherCase", Cp("китай"), {Cp("Китай")}, false},
                                           TInArrayCase{"EmptyArray", "", {}, false},
                                           TInArrayCase{"EmptyString", "", {"a", ""}, true},
                                           TInArrayCase{"Prefix", Cp("Гвинея"), {Cp("Гвинея-бисау")}, false},
                                           TInArrayCase{"Longer", Cp("Гвинея-бисау"), {Cp("Гвинея")}, false}),
                         [](const ::testing::TestParamInfo<TInArrayCase>& caseInfo) {
                             return std::string(caseInfo.param.Title);
                         });
