// Work split into slices on several threads: every item once, the slices in
// order, errors carried back to the caller; and the country list of a
// register large enough to be gathered in slices.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Goods.h"
#include "Slices.h"
#include "support/GoodsTesting.h"

using goods_testing::MakeGood;

namespace {

struct TSliceCase {
    std::size_t Items;
    std::size_t Slices;
};

class SliceCases : public ::testing::TestWithParam<TSliceCase> {};

TEST_P(SliceCases, CoverEveryItemOnceInConsecutiveSlices) {
    const auto [items, slices] = GetParam();
    std::vector<std::atomic<int>> visits(items);
    std::vector<std::pair<std::size_t, std::size_t>> bounds(std::max<std::size_t>(1, slices));
    ForEachSlice(items, slices, [&](std::size_t slice, std::size_t begin, std::size_t end) {
        bounds[slice] = {begin, end};
        for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    for (std::size_t i = 0; i < items; ++i) ASSERT_EQ(visits[i], 1) << "item " << i;
    EXPECT_EQ(bounds.front().first, 0u);
    EXPECT_EQ(bounds.back().second, items);
    for (std::size_t s = 1; s < bounds.size(); ++s) {
        EXPECT_EQ(bounds[s].first, bounds[s - 1].second);
        // Nearly equal: no slice longer than another by more than one item.
        const std::size_t a = bounds[s].second - bounds[s].first;
        const std::size_t b = bounds[s - 1].second - bounds[s - 1].first;
        EXPECT_LE(std::max(a, b) - std::min(a, b), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, SliceCases,
                         ::testing::Values(TSliceCase{0, 1}, TSliceCase{0, 4}, TSliceCase{1, 1}, TSliceCase{3, 8},
                                           TSliceCase{1000, 1}, TSliceCase{1000, 7}, TSliceCase{100003, 8},
                                           TSliceCase{5, 0}));

TEST(Slices, TheFirstSliceThatThrewIsRethrownAfterAllFinished) {
    std::atomic<int> finished = 0;
    try {
        ForEachSlice(800, 8, [&](std::size_t slice, std::size_t, std::size_t) {
            if (slice == 6) throw std::runtime_error("six");
            if (slice == 3) {
                // Later than slice 6, most likely: the order of the slices
                // decides, not the moment.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                throw std::runtime_error("three");
            }
            ++finished;
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "three");
    }
    EXPECT_EQ(finished, 6);
}

TEST(Slices, ShortRunsStayOnOneThreadAndLongOnesSpreadUpToEight) {
    EXPECT_EQ(SliceCount(0, 100), 1u);
    EXPECT_EQ(SliceCount(99, 100), 1u);
    EXPECT_EQ(SliceCount(250, 0), std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
    EXPECT_LE(SliceCount(1000000, 100), 8u);
    EXPECT_EQ(SliceCount(1000000, 100), std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
}

// A register of 600,000 goods (gathered in slices wherever there is more
// than one processor): new countries keep appearing all along, each first
// met at a random place and met again before and after slice borders, so
// that a country first met late in one slice and early in a later one, or
// only in the last, must still come in the order of first appearance.
TEST(Goods, CountriesOfALargeRegisterInTheOrderOfFirstAppearance) {
    constexpr int Goods = 600000;
    std::mt19937 random(20261222);
    TGoods goods;
    TStringArray expected;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < Goods; ++i) {
        // Up to 3,000 countries, the newer ones rarer at first.
        const int known = 1 + i / 200;
        std::uniform_int_distribution<int> pick(0, std::min(known, 3000) - 1);
        const int number = i % 97 == 0 ? i / 200 : pick(random);
        const std::string country = "Страна " + std::to_string(number * 7919 % 10007);
        goods.Add(MakeGood("Товар", country, 1));
        if (seen.insert(goods.Get(goods.Count()).Country()).second) {
            expected.push_back(goods.Get(goods.Count()).Country());
        }
    }
    ASSERT_GT(expected.size(), 2000u);
    EXPECT_EQ(goods.GetCountries(), expected);
}

}  // namespace
