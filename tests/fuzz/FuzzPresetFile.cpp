#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/FuzzProcessorChecks.h"

#include <cstdint>

// Preset files of any content.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static PlinthVantaProcessor processor;
    static const auto file = FuzzEnvironment::instance().getHome().getChildFile ("fuzzed.brp");

    if (! file.replaceWithData (data, size))
        std::abort();

    processor.loadPresetFile (file);
    checkParametersAreSane (processor);
    return 0;
}
