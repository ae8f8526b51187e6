// A 64-bit checksum of a stream, the same however it is cut, that keeps up
// with memory: four lanes of 8-byte words multiplied and rotated, then mixed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Folds a stream into 64 bits: Add feeds whole 32-byte blocks to the four lanes and keeps the
// remainder in FTail. Value mixes length, lanes and remainder without changing them, so adding may
// go on afterwards. Between calls FTailSize stays below 32.
class TChecksum {
public:
    void Add(const char* data, std::size_t size) noexcept {
        FLength += size;
        while (size > 0) {
            // Data is taken directly only when no remainder waits, which keeps block edges at
            // multiples of 32 in the stream: 40 bytes, then 30, give one block with 8 kept, then
            // 24 complete the second block and 6 stay.
            if (FTailSize == 0 && size >= kBlock) {
                AddBlock(data);
                data += kBlock, size -= kBlock;
                continue;
            }
            const std::size_t taken = std::min(size, kBlock - FTailSize);
            std::memcpy(FTail + FTailSize, data, taken);
            FTailSize += taken, data += taken, size -= taken;
            if (FTailSize == kBlock) AddBlock(FTail), FTailSize = 0;
        }
    }

    // The count of bytes added.
    std::uint64_t Length() const noexcept { return FLength; }

    std::uint64_t Value() const noexcept {
        std::uint64_t sum = FLength;
        for (const std::uint64_t lane : FLanes) sum = Round(sum, lane);
        for (std::size_t i = 0; i < FTailSize; ++i) sum = Round(sum, static_cast<unsigned char>(FTail[i]));
        return sum ^ (sum >> 29);
    }

private:
    static constexpr std::size_t kBlock = 32;

    static std::uint64_t Round(std::uint64_t lane, std::uint64_t word) noexcept {
        lane += word * 0xC2B2AE3D27D4EB4Fu;
        return ((lane << 31) | (lane >> 33)) * 0x9E3779B185EBCA87u;
    }
    void AddBlock(const char* block) noexcept {
        std::uint64_t words[4];
        std::memcpy(words, block, sizeof words);
        for (int lane = 0; lane < 4; ++lane) FLanes[lane] = Round(FLanes[lane], words[lane]);
    }

    std::uint64_t FLanes[4] = {1, 2, 3, 4};
    std::uint64_t FLength = 0;
    char FTail[kBlock] = {};
    std::size_t FTailSize = 0;
};
