#include "BulkStorage.h"

#include <sys/mman.h>

namespace {

// Below this, the general allocator's own blocks serve better: a mapping
// costs a system call, and a huge page is 2 MiB.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

}  // namespace

namespace bulk {

void* Allocate(std::size_t size) {
    if (size < kMappedFrom) return ::operator new(size);
    void* const block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to give, the block
    // comes in small pages as usual.
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void Free(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size < kMappedFrom) return ::operator delete(block);
    ::munmap(block, size);
}

}  // namespace bulk
