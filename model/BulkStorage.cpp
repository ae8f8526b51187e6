#include "BulkStorage.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// Below this the general allocator serves better: a mapping costs system calls, and a huge page is 2 MiB.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

namespace bulk {

// Mapped with a huge page to spare, and the ends outside the huge-page edges unmapped at once. Pages come
// in as they are first written, so room reserved for the largest file costs only what is used (MAP_NORESERVE).
void* Allocate(std::size_t size) {
    if (size < kMappedFrom) return ::operator new(size);
    if (size > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    const std::size_t kept = RoundUp(size, kHugePage);
    const std::size_t mapped = kept + kHugePage;
    void* const raw =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    char* const rawStart = static_cast<char*>(raw);
    const std::size_t lead =
        RoundUp(reinterpret_cast<std::uintptr_t>(raw), kHugePage) - reinterpret_cast<std::uintptr_t>(raw);
    char* const block = rawStart + lead;
    if (lead > 0) ::munmap(rawStart, lead);
    if (lead < kHugePage) ::munmap(block + kept, kHugePage - lead);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block comes in small pages.
    ::madvise(block, kept, MADV_HUGEPAGE);
#endif
    return block;
}

void Free(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size < kMappedFrom) return ::operator delete(block);
    ::munmap(block, RoundUp(size, kHugePage));
}

}  // namespace bulk
