#pragma once

#include "tests/support/AllocationCounter.h"

#include <optional>
#include <string>

/** The code range of a function in a loaded module, found by its mangled name in the
    module file's symbol table (the built plug-ins keep theirs); nothing when the module
    or the name is not found, as in a stripped file. */
std::optional<AllocationCounter::AddressRange> findFunctionInModule (const void* addressInModule, const char* mangledName);

/** One line a frame: the file, the offset in it and, where the file's symbol table or its
    exports name it, the function. Reads files and allocates: call it off the audio thread. */
std::string describeCallStack (const AllocationCounter::Stack& stack);
