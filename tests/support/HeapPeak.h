// The most heap that one call holds at once on this thread, beyond what it held before: every block
// that its malloc, calloc and realloc hand out until they are freed, and a block that realloc moves
// counted twice while it moves. The header replaces malloc and its kin (forwarding to the C
// library's own), so exactly one source file of a test program includes it. Only glibc lets a
// program replace them, and AddressSanitizer owns them itself: elsewhere nothing is measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define KELVARIN_HEAP_PEAK 1
#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
}

namespace heap_peak {
inline thread_local bool measuring = false;
inline thread_local std::int64_t held = 0;
inline thread_local std::int64_t peak = 0;

inline void change(std::int64_t bytes)
{
    held += bytes;
    if (held > peak)
        peak = held;
}
inline std::int64_t size(void* block) { return block != nullptr ? std::int64_t(malloc_usable_size(block)) : 0; }
} // namespace heap_peak

extern "C" void* malloc(std::size_t size) noexcept
{
    void* block = __libc_malloc(size);
    if (heap_peak::measuring)
        heap_peak::change(heap_peak::size(block));
    return block;
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    void* block = __libc_calloc(count, size);
    if (heap_peak::measuring)
        heap_peak::change(heap_peak::size(block));
    return block;
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    const std::int64_t before = heap_peak::measuring ? heap_peak::size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (heap_peak::measuring && moved == block) {
        heap_peak::change(heap_peak::size(moved) - before);
    } else if (heap_peak::measuring && moved != nullptr) {
        heap_peak::change(heap_peak::size(moved));
        heap_peak::change(-before);
    }
    return moved;
}

extern "C" void free(void* block) noexcept
{
    if (heap_peak::measuring)
        heap_peak::change(-heap_peak::size(block));
    __libc_free(block);
}
#endif

// The peak, in bytes; 0 where nothing can be measured.
template <typename F>
std::uint64_t heapPeakDuring(F&& call)
{
#ifdef KELVARIN_HEAP_PEAK
    heap_peak::held = 0;
    heap_peak::peak = 0;
    heap_peak::measuring = true;
    call();
    heap_peak::measuring = false;
    return std::uint64_t(heap_peak::peak);
#else
    call();
    return 0;
#endif
}
