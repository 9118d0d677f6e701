#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/FuzzProcessorChecks.h"

#include <cstdint>

// Clipboard text of any content, as a paste hands it on after reading the clipboard, whole
// and cut short.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static PlinthVantaProcessor processor;

    checkACutChangesNothingOrTheSame (processor, size, cutPointOf (data, size), [&] (size_t numBytes)
    {
        processor.applyClipboardText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) numBytes));
    });

    return 0;
}
