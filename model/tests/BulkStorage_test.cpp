// The storage of large arrays: blocks of every size around the point where
// they come mapped from the system hold all their bytes, the mapped ones
// start at a huge page's edge, and each goes back whole.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#include "BulkStorage.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;

// Byte i of a block: a value that differs from its neighbours', so that a
// byte lost, moved or shared with another block shows.
unsigned char PatternAt(std::size_t i) { return static_cast<unsigned char>(i % 251); }

// How many pages of [start, start + size) the process has mapped.
std::size_t MappedPages(const void* start, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t mapped = 0;
    unsigned char resident = 0;
    for (std::size_t at = 0; at < size; at += page) {
        void* const address = const_cast<char*>(static_cast<const char*>(start) + at);
        if (::mincore(address, page, &resident) == 0) {
            ++mapped;
        } else {
            EXPECT_EQ(errno, ENOMEM) << "at " << at;
        }
    }
    return mapped;
}

// Sizes around the point where blocks come mapped, and around a huge page.
constexpr std::array<std::size_t, 10> kSizes = {
    3, 4096, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 4 * kMiB + 4096, 72 * kMiB + 24};

std::vector<std::size_t> MappedSizes() {
    std::vector<std::size_t> mapped;
    std::copy_if(kSizes.begin(), kSizes.end(), std::back_inserter(mapped),
                 [](std::size_t size) { return size >= kMiB; });
    return mapped;
}

class BulkBlockOfSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BulkBlockOfSize, HoldsEveryByte) {
    const std::size_t size = GetParam();
    for (int round = 0; round < 3; ++round) {  // blocks freed and taken again
        auto* const block = static_cast<unsigned char*>(bulk::Allocate(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Another block at the same time, written over: the two never share a byte.
        auto* const other = static_cast<unsigned char*>(bulk::Allocate(size));
        for (std::size_t i = 0; i < size; ++i) block[i] = PatternAt(i);
        std::fill(other, other + size, static_cast<unsigned char>(0xFF));
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < size; ++i) wrong += block[i] != PatternAt(i);
        EXPECT_EQ(wrong, 0u) << "bytes that did not hold in round " << round;
        bulk::Free(other, size);
        bulk::Free(block, size);
    }
}

// Below a megabyte blocks come from the general allocator, whose leaks the
// sanitizer build reports; from a megabyte on they are the system's own
// mappings, and these are checked here.
class MappedBulkBlock : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MappedBulkBlock, StartsAtAHugePageAndGoesBackWhole) {
    const std::size_t size = GetParam();
    const std::size_t held = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* const block = bulk::Allocate(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u);
    const std::size_t pages = held / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(MappedPages(block, held), pages) << "the block is not mapped whole";
    bulk::Free(block, size);
    EXPECT_EQ(MappedPages(block, held), 0u) << "pages of the block stayed mapped";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BulkBlockOfSize, ::testing::ValuesIn(kSizes), ::testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Sizes, MappedBulkBlock, ::testing::ValuesIn(MappedSizes()),
                         ::testing::PrintToStringParamName());

TEST(BulkStorage, FreeOfNothingDoesNothing) { bulk::Free(nullptr, 72 * kMiB); }

TEST(BulkStorage, AnImpossibleSizeIsRefused) {
    EXPECT_THROW(bulk::Allocate(static_cast<std::size_t>(-1) - 4096), std::bad_alloc);
    TBulkAllocator<std::uint64_t> allocator;
    EXPECT_THROW(static_cast<void>(allocator.allocate(static_cast<std::size_t>(-1) / 4)), std::bad_array_new_length);
}

}  // namespace
