// Counts heap allocations made on a thread that asks for it, by standing in for the C
// allocator: the framework's buffers use it directly and operator new goes through it.

#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <execinfo.h>
#include <link.h>

// Puts its own malloc family in front of the C library's: the replacements call noteAllocation and
// then pass the request to the __libc_ functions. A counter object opens a scope by setting
// thread-local state, which noteAllocation reads to decide whether a call counts, if need be by
// walking the stack. As that state belongs to one thread, no locks are needed, but a counter must
// be made, read and destroyed on the same thread.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local int countingDepth = 0;
thread_local int allocations = 0;

// The module whose allocations count, when a counter asks for one: [moduleStart, moduleEnd).
thread_local std::uintptr_t moduleStart = 0, moduleEnd = 0;
thread_local bool walkingStack = false;
thread_local const std::vector<AllocationCounter::AddressRange>* excused = nullptr;
thread_local AllocationCounter::Stack firstStack;

constexpr int maxFrames = 128;

// Returns the number of frames, or -1 when the allocation comes from backtrace itself. Without the
// flag, such an allocation would start another walk and recurse.
int walkStack (void** frames) noexcept
{
    // The unwinder may allocate the first time it runs; that is not the module's doing.
    if (walkingStack)
        return -1;

    walkingStack = true;
    const auto depth = backtrace (frames, maxFrames);
    walkingStack = false;
    return depth;
}

// Copies into a fixed array, so it allocates nothing: a depth of 10 keeps 9 frames, 60 keeps 48,
// and 0 keeps none.
void keepFirstStack (void* const* frames, int depth) noexcept
{
    // frames[0] is the counting allocator itself
    const auto kept = std::min (depth - 1, (int) firstStack.frames.size());
    std::copy_n (frames + 1, std::max (kept, 0), firstStack.frames.begin());
    firstStack.depth = std::max (kept, 0);
}

// Frames run from the innermost outwards, and those outside the module are skipped: with malloc,
// operator new, a module function and the host on the stack, the module function decides.
bool isCalledFromModule (void* const* frames, int depth) noexcept
{
    for (int i = 0; i < depth; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (frames[i]);

        if (address < moduleStart || address >= moduleEnd)
            continue;

        // the innermost frame of the module decides
        if (excused != nullptr)
            for (const auto& range : *excused)
                if (address >= range.start && address < range.end)
                    return false;

        return true;
    }

    return false;
}

void noteAllocation() noexcept
{
    if (countingDepth == 0)
        return;

    void* frames[maxFrames];
    // Without a module filter, only the first allocation needs its stack; later ones skip the
    // costly walk, and their depth of 0 passes the test below.
    const auto walked = moduleEnd != 0 || allocations == 0;
    const auto depth = walked ? walkStack (frames) : 0;

    if (depth < 0 || (moduleEnd != 0 && ! isCalledFromModule (frames, depth)))
        return;

    if (allocations == 0)
        keepFirstStack (frames, depth);

    ++allocations;
}

struct ModuleSearch
{
    std::uintptr_t address, start = 0, end = 0;
};

// A callback for dl_iterate_phdr, where a non-zero result ends the search. The range runs from the
// lowest to the highest loaded address, gaps included.
int findModule (dl_phdr_info* info, size_t, void* data)
{
    auto& search = *static_cast<ModuleSearch*> (data);
    std::uintptr_t start = UINTPTR_MAX, end = 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];

        if (segment.p_type != PT_LOAD)
            continue;

        // Segment addresses are relative to the load base: base 0x7000 with a segment at 0x1000 of
        // size 0x800 ends at 0x8800.
        const auto first = info->dlpi_addr + segment.p_vaddr;
        start = first < start ? first : start;
        end = first + segment.p_memsz > end ? first + segment.p_memsz : end;
    }

    if (search.address < start || search.address >= end)
        return 0;

    search.start = start;
    search.end = end;
    return 1;
}
} // namespace

extern "C"
{
// Blocks still come from the C library's heap, so its own free can release them.
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// Each call counts as one allocation, even if the block stays where it is.
void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}

AllocationCounter::AllocationCounter()
{
    allocations = 0;
    firstStack.depth = 0;
    moduleStart = moduleEnd = 0;
    excused = nullptr;
    ++countingDepth;
}

AllocationCounter::AllocationCounter (const void* addressInModule, const std::vector<AddressRange>& excusedCallers)
    : AllocationCounter (addressInModule)
{
    // Set after the delegated constructor, which clears it. Only the pointer is kept.
    excused = &excusedCallers;
}

AllocationCounter::AllocationCounter (const void* addressInModule)
{
    ModuleSearch search { reinterpret_cast<std::uintptr_t> (addressInModule) };
    dl_iterate_phdr (findModule, &search);

    // an address in no module counts every allocation, as the plain counter does
    moduleStart = search.start;
    moduleEnd = search.end;
    excused = nullptr;
    allocations = 0;
    firstStack.depth = 0;
    // Raised last, so that the module search above is not counted.
    ++countingDepth;
}

AllocationCounter::~AllocationCounter()
{
    --countingDepth;
    moduleStart = moduleEnd = 0;
    excused = nullptr;
}

int AllocationCounter::count() const
{
    return allocations;
}

const AllocationCounter::Stack& AllocationCounter::firstAllocationStack() const
{
    return firstStack;
}
