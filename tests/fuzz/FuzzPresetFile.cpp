/*
 * Passes each input to the preset loader through a real file in the fuzzer's own data folder,
 * rewritten for each load.
 */
#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/FuzzProcessorChecks.h"

#include <cstdint>

// Preset files of any content, whole and cut short.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static PlinthVantaProcessor processor;
    static const auto file = FuzzEnvironment::instance().getHome().getChildFile ("fuzzed.brp");

    checkACutChangesNothingOrTheSame (processor, size, cutPointOf (data, size), [&] (size_t numBytes)
    {
        // Zero bytes means no file at all, so the loader also meets a missing one.
        if (numBytes == 0 ? ! file.deleteFile() : ! file.replaceWithData (data, numBytes))
            std::abort();

        processor.loadPresetFile (file);
    });

    return 0;
}
