// The checksum of a file's content: the same however the stream is cut into
// pieces, and equal to the value its definition gives. The known values were
// worked out apart from this code, in Python, from the definition: lanes 1,
// 2, 3, 4 take each 32-byte block as four little-endian words, a round being
// lane = rotl(lane + word * 0xC2B2AE3D27D4EB4F, 31) * 0x9E3779B185EBCA87;
// the value starts from the length, takes a round with each lane and then
// with each byte left over, and ends as sum ^ (sum >> 29).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Checksum.h"

namespace {

// Byte i is (7 i + 3) mod 256: every byte value comes in.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

struct TKnownSum {
    const char* Name;
    std::string Bytes;
    std::uint64_t Value;
};

void PrintTo(const TKnownSum& sum, std::ostream* out) { *out << sum.Name; }

// The stream added in pieces of the given sizes, taken in turn until it ends.
TChecksum SumInPieces(const std::string& bytes, const std::vector<std::size_t>& pieces) {
    TChecksum sum;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < bytes.size(); ++turn) {
        const std::size_t size = std::min(pieces[turn % pieces.size()], bytes.size() - at);
        sum.Add(bytes.data() + at, size);
        at += size;
    }
    return sum;
}

class ChecksumOf : public ::testing::TestWithParam<TKnownSum> {};

TEST_P(ChecksumOf, IsTheKnownValueHoweverTheStreamIsCut) {
    const TKnownSum& known = GetParam();
    const std::vector<std::vector<std::size_t>> cuts = {
        {known.Bytes.size() + 1},  // whole
        {1},                       // a byte at a time
        {31},
        {32},
        {33},
        {64},     // around the block
        {5, 32},  // blocks that never start at a block's edge
        {3, 1, 7, 40, 2, 96},
    };
    for (const auto& pieces : cuts) {
        const TChecksum sum = SumInPieces(known.Bytes, pieces);
        EXPECT_EQ(sum.Value(), known.Value) << "first piece " << pieces.front();
        EXPECT_EQ(sum.Length(), known.Bytes.size());
    }
    TChecksum withEmptyPieces;
    withEmptyPieces.Add(known.Bytes.data(), 0);
    withEmptyPieces.Add(known.Bytes.data(), known.Bytes.size());
    withEmptyPieces.Add(known.Bytes.data(), 0);
    EXPECT_EQ(withEmptyPieces.Value(), known.Value);
}

INSTANTIATE_TEST_SUITE_P(Streams, ChecksumOf,
                         ::testing::Values(TKnownSum{"Empty", "", 0x8e6cf3b31519805au},
                                           TKnownSum{"ShorterThanABlock", "abc", 0x74b94c47665a372du},
                                           TKnownSum{"OneBlockOfZeros", std::string(32, '\0'), 0xf3dadb3521b8d526u},
                                           TKnownSum{"OneZeroMore", std::string(33, '\0'), 0xd065ab97acff5f37u},
                                           TKnownSum{"ManyBlocksAndATail", Pattern(1000), 0x8ba2df437f9f5795u}),
                         [](const ::testing::TestParamInfo<TKnownSum>& test) { return test.param.Name; });

// An outside edit of one byte anywhere changes the value.
TEST(Checksum, ChangesWithAnyOneByte) {
    const std::string original = Pattern(1000);
    TChecksum before;
    before.Add(original.data(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        std::string edited = original;
        edited[i] = static_cast<char>(edited[i] ^ 0x01);
        TChecksum after;
        after.Add(edited.data(), edited.size());
        EXPECT_NE(after.Value(), before.Value()) << "byte " << i;
    }
}

}  // namespace
