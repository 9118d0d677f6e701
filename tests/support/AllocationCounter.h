#pragma once

/** Counts the heap allocations that the calling thread makes while a scope is open; every
    allocation of the process goes through the counting malloc of this program, the hosted
    modules' included. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const;
};
