// Counts the heap allocations that one call makes on this thread. The header replaces the global
// operator new and delete, so exactly one source file of a test program includes it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_count {
inline thread_local bool counting = false;
inline thread_local std::size_t count = 0;
} // namespace allocation_count

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer owns operator new and malloc; its hook sees every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*, std::size_t),
                                                         void (*free)(const volatile void*));

namespace allocation_count {
inline void countAllocation(const volatile void*, std::size_t)
{
    if (counting)
        ++count;
}
inline void ignoreRelease(const volatile void*) {}
// The runtime installs a pair only; each is required.
inline const int hook = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);
} // namespace allocation_count
#else
// Kept out of line so that the compiler pairs each delete with this new, not with malloc.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (allocation_count::counting)
        ++allocation_count::count;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#endif

// Allocations made by one call.
template <typename F>
std::size_t allocationsDuring(F&& call)
{
    allocation_count::count = 0;
    allocation_count::counting = true;
    call();
    allocation_count::counting = false;
    return allocation_count::count;
}
