#pragma once

#include <array>
#include <cstdint>
#include <vector>

/** Counts the heap allocations that the calling thread makes while a scope is open; every
    allocation of the process goes through the counting malloc of this program, the hosted
    modules' included. */
class AllocationCounter
{
public:
    AllocationCounter();

    /** Counts only the allocations made while code of the loaded module that holds the
        address is on the calling thread's stack: a hosted plug-in file's own, not those of
        the host around it. */
    explicit AllocationCounter (const void* addressInModule);

    /** Code addresses [start, end) of one function. */
    struct AddressRange
    {
        std::uintptr_t start = 0, end = 0;
    };

    /** As above, but an allocation whose innermost caller inside the module lies in one of
        the excused functions does not count (a known allocation of a client layer that is
        not the plug-in's own code). The ranges must outlive the counter. */
    AllocationCounter (const void* addressInModule, const std::vector<AddressRange>& excusedCallers);
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const;

    /** Return addresses, innermost first, of the call that made the first counted
        allocation in this scope (depth 0 while none counted). Filled on the counting thread
        into a fixed buffer, without allocating; name its frames later, on another thread. */
    struct Stack
    {
        std::array<void*, 48> frames {};
        int depth = 0;
    };

    const Stack& firstAllocationStack() const;
};
