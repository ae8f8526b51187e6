// SortByCountry against the register's original exchange sort, which these
// tests keep as the oracle: the same goods must end at the same positions,
// ties included. Goods are compared by value: most tests give every good a
// name of its own, and goods equal in all three fields cannot be told apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Goods.h"
#include "TextFile.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"

using goods_testing::Cp;
using goods_testing::MakeGood;

namespace {

// A text and a number after it. "g" + std::to_string(n) says the same,
// but GCC 12 at -O3 warns falsely (-Wrestrict) about the insert at the
// front of the temporary string that it makes.
std::string Numbered(const char* text, long long number) {
    std::string numbered = text;
    numbered += std::to_string(number);
    return numbered;
}

bool Greater(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x > y;
    }
    return a.size() > b.size();
}

// The exchange sort as the register first did it: quadratic, not stable.
std::vector<TGood> ExchangeSorted(std::vector<TGood> goods) {
    for (std::size_t i = 0; i + 1 < goods.size(); ++i) {
        for (std::size_t j = i + 1; j < goods.size(); ++j) {
            if (Greater(goods[i].Country(), goods[j].Country())) std::swap(goods[i], goods[j]);
        }
    }
    return goods;
}

// The exchange sort seen country by country: walking the register, a good
// of the country joins the country's queue at the back, and a good of a
// smaller country turns the queue by one, front to back. The queues, in
// country order, are the result. O(goods x countries): a second oracle,
// for registers too long for the quadratic one.
std::vector<TGood> QueueSorted(const std::vector<TGood>& goods) {
    std::vector<std::string> countries;
    for (const TGood& good : goods) countries.emplace_back(good.Country());
    std::sort(countries.begin(), countries.end(),
              [](const std::string& a, const std::string& b) { return Greater(b, a); });
    countries.erase(std::unique(countries.begin(), countries.end()), countries.end());
    std::vector<TGood> result;
    for (const std::string& country : countries) {
        std::deque<TGood> queue;
        for (const TGood& good : goods) {
            if (good.Country() == country) {
                queue.push_back(good);
            } else if (Greater(country, good.Country()) && !queue.empty()) {
                queue.push_back(queue.front());
                queue.pop_front();
            }
        }
        result.insert(result.end(), queue.begin(), queue.end());
    }
    return result;
}

std::vector<TGood> Positions(const TGoods& goods) {
    std::vector<TGood> result;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) result.push_back(goods.Get(i));
    return result;
}

// Sorts and compares with the oracle; the names tell where they differ.
void ExpectSameAsExchangeSort(TGoods& goods) {
    const std::vector<TGood> expected = ExchangeSorted(Positions(goods));
    goods.SortByCountry();
    const std::vector<TGood> actual = Positions(goods);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i])
            << "position " << i + 1 << ": " << actual[i].Name() << " instead of " << expected[i].Name();
    }
}

std::string Names(const TGoods& goods) {
    std::string names;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) names += cp1251::ToUtf8(goods.Get(i).Name()) + " ";
    return names;
}

TGoods& Fill(TGoods& goods, const std::vector<const char*>& countries) {
    int number = 0;
    for (const char* country : countries) goods.Add(MakeGood(Numbered("G", ++number), country, 1));
    return goods;
}

// Normalised countries with ties, prefixes, Latin, Ё/ё and high bytes, plus
// the empty country of a good whose country was never set.
const std::vector<std::string> kCountryPool = {"",
                                               Cp("А"),
                                               Cp("Аа"),
                                               Cp("Ааа"),
                                               Cp("Б"),
                                               Cp("Гвинея"),
                                               Cp("Гвинея-бисау"),
                                               Cp("Ёж"),
                                               Cp("ёж"),
                                               "Usa",
                                               "U",
                                               "7",
                                               Cp("Я"),
                                               Cp("Яя"),
                                               "\xff",
                                               "\xa0"
                                               "x",
                                               "\x7f",
                                               Cp("Китай"),
                                               Cp("Индия")};

std::unique_ptr<TGoods> RandomGoodsFrom(std::mt19937& random, std::size_t count, const std::vector<std::string>& pool);

std::unique_ptr<TGoods> RandomGoods(std::mt19937& random, std::size_t count, std::size_t countries) {
    std::vector<std::string> pool = kCountryPool;
    std::shuffle(pool.begin(), pool.end(), random);
    pool.resize(std::min(countries, pool.size()));
    return RandomGoodsFrom(random, count, pool);
}

std::unique_ptr<TGoods> RandomGoodsFrom(std::mt19937& random, std::size_t count, const std::vector<std::string>& pool) {
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    auto goods = std::make_unique<TGoods>();
    for (std::size_t i = 0; i < count; ++i) {
        TGood good;
        good.SetName(Numbered("g", static_cast<long long>(i)));
        const std::string& country = pool[pick(random)];
        if (!country.empty()) good.SetCountry(country);
        goods->Add(std::move(good));
    }
    return goods;
}

}  // namespace

TEST(SortByCountry, OrdersDistinctCountries) {
    TGoods goods;
    Fill(goods, {"Китай", "Бразилия", "Индия"});
    goods.SortByCountry();
    EXPECT_EQ(Names(goods), "G2 G3 G1 ");
}

TEST(SortByCountry, ReversesTheTwoTiesBehindASmallerCountry) {
    TGoods goods;
    Fill(goods, {"Китай", "Китай", "Индия"});
    goods.SortByCountry();
    EXPECT_EQ(Names(goods), "G3 G2 G1 ");
}

TEST(SortByCountry, ComparesUnsignedBytes) {
    TGoods goods;
    Fill(goods, {"Австрия", "Usa", "Гвинея-бисау", "Гвинея", "А", "ё", "Ё"});
    goods.SortByCountry();
    EXPECT_EQ(Names(goods), "G2 G7 G6 G5 G1 G4 G3 ");
}

TEST(SortByCountry, LeavesSortedAndTinyRegistersAlone) {
    TGoods none;
    none.SortByCountry();
    EXPECT_EQ(none.Count(), 0);
    TGoods one;
    Fill(one, {"Китай"});
    one.SortByCountry();
    EXPECT_EQ(Names(one), "G1 ");
    TGoods sorted;
    Fill(sorted, {"Бразилия", "Индия", "Индия", "Китай"});
    sorted.SortByCountry();
    EXPECT_EQ(Names(sorted), "G1 G2 G3 G4 ");
}

TEST(SortByCountry, NewGoodsWithEmptyCountries) {
    TGoods goods(4);
    ExpectSameAsExchangeSort(goods);
}

// Countries are told apart by their size and every byte: long countries
// that share a head of 8, 16, 24 or 31 bytes and differ after it, and goods
// whose country was longer before, so that the bytes past its end still
// hold the old one's.
TEST(SortByCountry, TellsCountriesApartByEveryByteAndNoneBeyond) {
    const std::string head(31, 'a');
    const std::vector<std::string> pool = {"A" + head,
                                           "A" + head.substr(0, 30) + "b",
                                           "A" + head.substr(0, 7) + "b",
                                           "A" + head.substr(0, 15) + "b",
                                           "A" + head.substr(0, 23) + "b",
                                           "A" + head.substr(0, 7),
                                           "A" + head.substr(0, 15),
                                           "Ab"};
    std::mt19937 random(17);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    TGoods goods;
    for (int i = 0; i < 300; ++i) {
        TGood good = MakeGood(Numbered("g", i), pool[pick(random)], i);
        // Shortened in place: what lay past the new end stays.
        if (i % 3 == 0) good.SetCountry(pool[pick(random)].substr(0, 2 + static_cast<std::size_t>(i) % 20));
        goods.Add(std::move(good));
    }
    TStringArray expected;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const std::string country(goods.Get(i).Country());
        if (!InArray(country, expected)) expected.push_back(country);
    }
    EXPECT_EQ(goods.GetCountries(), expected);
    ExpectSameAsExchangeSort(goods);
}

TEST(SortByCountry, MatchesTheExchangeSortOnSmallRandomRegisters) {
    std::mt19937 random(20240501);
    std::uniform_int_distribution<std::size_t> count(0, 200);
    std::uniform_int_distribution<std::size_t> countries(1, 6);
    for (int round = 0; round < 600; ++round) {
        auto goods = RandomGoods(random, count(random), countries(random));
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSameAsExchangeSort(*goods);
        if (HasFatalFailure()) return;
    }
}

TEST(SortByCountry, MatchesTheExchangeSortOnTinyRegisters) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> count(0, 9);
    std::uniform_int_distribution<std::size_t> countries(1, 4);
    for (int round = 0; round < 3000; ++round) {
        auto goods = RandomGoods(random, count(random), countries(random));
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSameAsExchangeSort(*goods);
        if (HasFatalFailure()) return;
    }
}

TEST(SortByCountry, MatchesTheExchangeSortOnLargeRegisters) {
    std::mt19937 random(1251);
    for (const std::size_t countries : {std::size_t{1}, std::size_t{2}, std::size_t{5}, kCountryPool.size()}) {
        auto goods = RandomGoods(random, 2000, countries);
        SCOPED_TRACE(std::to_string(countries) + " countries");
        ExpectSameAsExchangeSort(*goods);
    }
}

TEST(SortByCountry, MatchesTheExchangeSortWhenSortedTwice) {
    std::mt19937 random(99);
    auto goods = RandomGoods(random, 300, 5);
    ExpectSameAsExchangeSort(*goods);
    ExpectSameAsExchangeSort(*goods);
}

TEST(SortByCountry, TheQueueOracleIsTheExchangeSort) {
    std::mt19937 random(31);
    std::uniform_int_distribution<std::size_t> count(0, 120);
    std::uniform_int_distribution<std::size_t> countries(1, kCountryPool.size());
    for (int round = 0; round < 400; ++round) {
        auto goods = RandomGoods(random, count(random), countries(random));
        ASSERT_EQ(QueueSorted(Positions(*goods)), ExchangeSorted(Positions(*goods))) << "round " << round;
    }
}

// Long registers, stored anew in their order: many countries, evenly spread
// or nearly all one.
TEST(SortByCountry, MatchesTheQueueOracleOnLongRegisters) {
    std::mt19937 random(2026);
    std::vector<std::string> pool = kCountryPool;
    for (int i = 0; pool.size() < 160; ++i) pool.push_back(Cp("Страна ") + std::to_string(i * 37 % 1000));
    std::vector<std::string> skewed(400, Cp("Китай"));
    skewed.insert(skewed.end(), pool.begin(), pool.end());
    for (const auto* countries : {&pool, &skewed}) {
        auto goods = RandomGoodsFrom(random, 150000, *countries);
        const std::vector<TGood> expected = QueueSorted(Positions(*goods));
        goods->SortByCountry();
        ASSERT_EQ(Positions(*goods), expected);
    }
}

// Countries of a few goods each, many of them, among a few large ones: the
// small ones' marks are counted apart until a large country's come in, and
// the goods move along many short cycles as well as long ones.
TEST(SortByCountry, MatchesTheQueueOracleWithManySmallCountries) {
    std::mt19937 random(4099);
    std::vector<std::string> pool;
    for (int i = 0; i < 1500; ++i) pool.push_back(Numbered("Land ", i * 7919 % 100000));
    std::vector<std::string> mixed = pool;
    for (const char* large : {"Aaa", "Mmm", "Zzz"}) mixed.insert(mixed.end(), 500, Cp(large));
    for (const auto* countries : {&pool, &mixed}) {
        auto goods = RandomGoodsFrom(random, 20000, *countries);
        const std::vector<TGood> expected = QueueSorted(Positions(*goods));
        goods->SortByCountry();
        ASSERT_EQ(Positions(*goods), expected);
        // Sorted again, most goods stay where they are and the rest move in
        // short cycles.
        goods->Add(MakeGood("Last", Cp("Aaa"), 1));
        const std::vector<TGood> again = QueueSorted(Positions(*goods));
        goods->SortByCountry();
        ASSERT_EQ(Positions(*goods), again);
    }
}

// The sort stores the goods anew: every field of every good must arrive
// whole, also names and countries of the full 32 bytes, goods that share a
// name, and quantities of every size, and a save must then write the
// oracle's order.
TEST(SortByCountry, StoresEveryFieldOfEveryGoodInTheOraclesOrder) {
    std::mt19937 random(3232);
    std::vector<std::string> countries;
    for (int i = 0; i < 40; ++i) {
        std::string country(32, static_cast<char>(0xE0 + i % 32));
        country[31] = static_cast<char>('a' + i % 26);
        countries.push_back(i % 3 == 0 ? country.substr(0, 1 + static_cast<std::size_t>(i) % 32) : country);
    }
    std::uniform_int_distribution<std::size_t> pickCountry(0, countries.size() - 1);
    std::uniform_int_distribution<std::int32_t> quantity(0, 2147483647);
    TGoods goods;
    for (int i = 0; i < 5000; ++i) {
        TGood good;
        good.SetName(i % 2 == 0 ? std::string(32, 'n') : Cp("Товар ") + std::to_string(i % 50));
        good.SetCountry(countries[pickCountry(random)]);
        good.SetQuantity(quantity(random));
        goods.Add(std::move(good));
    }
    const std::vector<TGood> expected = QueueSorted(Positions(goods));
    goods.SortByCountry();
    ASSERT_EQ(Positions(goods), expected);

    TGoods oracle;
    for (TGood good : expected) oracle.Add(std::move(good));
    const scratch::TFolder folder("sort-save");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path() + "/goods.txt";
    TTextFile file;
    file.Assign(path);
    goods.SaveToFile(file);
    EXPECT_EQ(file_bytes::ReadBytes(path), goods_testing::SavedForm(oracle));
}

// Registers of sizes on either side of powers of two, up to 20,000 goods,
// of two countries, of seven and of the whole pool: every good ends where
// the queue oracle puts it.
class SortByCountrySize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SortByCountrySize, MatchesTheQueueOracle) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(GetParam()));
    for (const std::size_t countries : {std::size_t{2}, std::size_t{7}, kCountryPool.size()}) {
        auto goods = RandomGoods(random, GetParam(), countries);
        const std::vector<TGood> expected = QueueSorted(Positions(*goods));
        goods->SortByCountry();
        ASSERT_EQ(Positions(*goods), expected) << countries << " countries";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SortByCountrySize,
                         ::testing::Values(127, 128, 129, 255, 256, 257, 1023, 1024, 1025, 1151, 1153, 4097, 20000),
                         ::testing::PrintToStringParamName());

// Each country's goods find their places in a tree over a power of two of
// slots, walked two levels a step after one more when the levels are odd:
// one country of every size about a power of two, among goods of smaller
// countries that turn its queue by every count.
class SortByCountryOfSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SortByCountryOfSize, MatchesTheQueueOracle) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(GetParam() + 5));
    std::uniform_int_distribution<int> smallerBetween(0, 6);
    const std::vector<std::string> smaller = {Cp("А"), Cp("Китай"), "Usa"};
    std::uniform_int_distribution<std::size_t> pickSmaller(0, smaller.size() - 1);
    TGoods goods;
    long long number = 0;
    for (std::size_t t = 0; t < GetParam(); ++t) {
        for (int i = smallerBetween(random); i > 0; --i)
            goods.Add(MakeGood(Numbered("s", ++number), smaller[pickSmaller(random)], 1));
        goods.Add(MakeGood(Numbered("g", ++number), Cp("Я"), 1));
    }
    const std::vector<TGood> expected = QueueSorted(Positions(goods));
    goods.SortByCountry();
    ASSERT_EQ(Positions(goods), expected);
}

INSTANTIATE_TEST_SUITE_P(AboutPowersOfTwo, SortByCountryOfSize,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129,
                                           255, 256, 257, 1023, 1024, 1025, 4095, 4096, 4097),
                         ::testing::PrintToStringParamName());
