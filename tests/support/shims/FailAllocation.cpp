// FailAllocation: an LD_PRELOAD shim for the out-of-memory tests. It makes one allocation of the
// program's own code fail as if memory had run out: the first operator new that asks for at least
// KELVARIN_FAIL_ALLOCATION_BYTES, once KELVARIN_FAIL_ALLOCATION_AFTER_FRAMES buffers were swapped.
// Allocations of the libraries (the GL driver's compiler among them) are never failed.
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

struct Plan {
    std::size_t bytes = 0;  // 0: fail nothing
    long afterFrames = 0;
    std::uintptr_t programBegin = 0, programEnd = 0;  // the executable's loaded segments
};

int findProgram(dl_phdr_info* info, size_t, void* data)
{
    // The first object is the executable itself.
    Plan& plan = *static_cast<Plan*>(data);
    plan.programBegin = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        plan.programBegin = begin < plan.programBegin ? begin : plan.programBegin;
        plan.programEnd = begin + segment.p_memsz > plan.programEnd ? begin + segment.p_memsz : plan.programEnd;
    }
    return 1;
}

const Plan& plan()
{
    static const Plan made = [] {
        Plan p;
        if (const char* bytes = std::getenv("KELVARIN_FAIL_ALLOCATION_BYTES"))
            p.bytes = std::strtoull(bytes, nullptr, 10);
        if (const char* frames = std::getenv("KELVARIN_FAIL_ALLOCATION_AFTER_FRAMES"))
            p.afterFrames = std::strtol(frames, nullptr, 10);
        dl_iterate_phdr(findProgram, &p);
        return p;
    }();
    return made;
}

std::atomic<long> framesSwapped{0};
std::atomic<bool> failed{false};

[[gnu::always_inline]] inline void* allocate(std::size_t size, const void* caller)
{
    const Plan& p = plan();
    const auto from = reinterpret_cast<std::uintptr_t>(caller);
    if (p.bytes != 0 && size >= p.bytes && framesSwapped.load() >= p.afterFrames && from >= p.programBegin &&
        from < p.programEnd && !failed.exchange(true))
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

extern "C" void glfwSwapBuffers(void* window)
{
    using Swap = void (*)(void*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    real(window);
    ++framesSwapped;
}
