#pragma once

/** Heap allocations of the calling thread between start and stop. */
namespace allocation_counter
{
void start() noexcept;
long stop() noexcept;
} // namespace allocation_counter
