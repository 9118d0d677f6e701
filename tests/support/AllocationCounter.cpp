// Counts heap allocations made on a thread that asks for it, by standing in for the C
// allocator: the framework's buffers use it directly and operator new goes through it.

#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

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

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocations;
}
} // namespace

extern "C"
{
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
    ++countingDepth;
}

AllocationCounter::~AllocationCounter()
{
    --countingDepth;
}

int AllocationCounter::count() const
{
    return allocations;
}
