#pragma once

#include "tests/support/AllocationCounter.h"

#include <optional>

/** The code range of a function in a loaded module, found by its mangled name in the
    module file's symbol table (the built plug-ins keep theirs); nothing when the module
    or the name is not found, as in a stripped file. */
std::optional<AllocationCounter::AddressRange> findFunctionInModule (const void* addressInModule, const char* mangledName);
