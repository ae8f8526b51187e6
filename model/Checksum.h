// A 64-bit checksum of a stream of bytes, the same however the stream is
// cut into pieces. It tells a file's content from another's as the file is
// read or written: four lanes of 8-byte words, each multiplied and rotated,
// keep up with reading from memory. Not for adversaries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class TChecksum {
public:
    void Add(const char* data, std::size_t size) noexcept {
        FLength += size;
        if (FTailSize > 0) {
            const std::size_t taken = std::min(size, kBlock - FTailSize);
            std::memcpy(FTail + FTailSize, data, taken);
            FTailSize += taken, data += taken, size -= taken;
            if (FTailSize < kBlock) return;
            AddBlock(FTail);
            FTailSize = 0;
        }
        for (; size >= kBlock; data += kBlock, size -= kBlock) AddBlock(data);
        std::memcpy(FTail, data, size);
        FTailSize = size;
    }

    std::uint64_t Value() const noexcept {
        std::uint64_t sum = FLength;
        for (const std::uint64_t lane : FLanes) sum = Mixed(sum ^ lane);
        for (std::size_t i = 0; i < FTailSize; ++i) sum = Mixed(sum ^ static_cast<unsigned char>(FTail[i]));
        return sum;
    }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;

    static std::uint64_t Rotated(std::uint64_t x, int bits) noexcept { return (x << bits) | (x >> (64 - bits)); }
    static std::uint64_t Mixed(std::uint64_t x) noexcept {
        x = Rotated(x * kPrime2, 31) * kPrime1;
        return x ^ (x >> 29);
    }

    void AddBlock(const char* block) noexcept {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, block + 8 * lane, 8);
            FLanes[lane] = Rotated(FLanes[lane] + word * kPrime2, 31) * kPrime1;
        }
    }

    std::uint64_t FLanes[4] = {kPrime1, kPrime2, 1, ~kPrime1};
    std::uint64_t FLength = 0;
    char FTail[kBlock] = {};
    std::size_t FTailSize = 0;
};
