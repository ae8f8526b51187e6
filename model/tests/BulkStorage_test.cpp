// The storage of large arrays: blocks of every size around the point where
// they come mapped from the system hold all their bytes, the mapped ones
// start at a huge page's edge, and each goes back whole.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BulkStorage.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

class BulkBlockOfSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BulkBlockOfSize, HoldsEveryByteAndGoesBack) {
    const std::size_t size = GetParam();
    for (int round = 0; round < 3; ++round) {  // blocks freed and taken again
        auto* const block = static_cast<unsigned char*>(bulk::Allocate(size));
        ASSERT_NE(block, nullptr);
        if (size >= kMiB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u);
        }
        std::memset(block, 0xA5, size);
        block[0] = 1;
        block[size - 1] = 2;
        EXPECT_EQ(block[0], 1);
        EXPECT_EQ(block[size / 2], 0xA5);
        EXPECT_EQ(block[size - 1], 2);
        bulk::Free(block, size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BulkBlockOfSize,
                         ::testing::Values(3, 4096, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1,
                                           4 * kMiB + 4096, 72 * kMiB + 24),
                         ::testing::PrintToStringParamName());

TEST(BulkStorage, FreeOfNothingDoesNothing) { bulk::Free(nullptr, 72 * kMiB); }

TEST(BulkStorage, AnImpossibleSizeIsRefused) {
    EXPECT_THROW(bulk::Allocate(static_cast<std::size_t>(-1) - 4096), std::bad_alloc);
    TBulkAllocator<std::uint64_t> allocator;
    EXPECT_THROW(static_cast<void>(allocator.allocate(static_cast<std::size_t>(-1) / 4)), std::bad_array_new_length);
}

}  // namespace
