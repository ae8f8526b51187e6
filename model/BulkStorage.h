// Storage for the register's large array, the goods: a block of a megabyte or more is mapped from the system on a huge
// page's edge and asks for huge pages, which take far fewer page faults and make the load and the sort faster
// (bench/FIGURES.md); it is returned to the system when freed. Smaller blocks come from the general allocator.
#pragma once

#include <cstddef>
#include <new>

namespace bulk {

// Room for size bytes, aligned for any object; raises std::bad_alloc.
void* Allocate(std::size_t size);
// Frees what Allocate(size) returned, with the same size.
void Free(void* block, std::size_t size) noexcept;

}  // namespace bulk

template <class T>
class TBulkAllocator {
public:
    // The names of the standard's allocator requirements.
    using value_type = T;  // NOLINT(readability-identifier-naming)

    TBulkAllocator() noexcept = default;
    template <class U>
    TBulkAllocator(const TBulkAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor): allocators convert

    T* allocate(std::size_t n) {  // NOLINT(readability-identifier-naming)
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(bulk::Allocate(n * sizeof(T)));
    }

    void deallocate(T* block, std::size_t n) noexcept {  // NOLINT(readability-identifier-naming)
        bulk::Free(block, n * sizeof(T));
    }

    friend bool operator==(const TBulkAllocator&, const TBulkAllocator&) noexcept { return true; }
};
