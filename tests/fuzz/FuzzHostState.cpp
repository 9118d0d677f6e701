#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/FuzzProcessorChecks.h"

#include <cstdint>

// Host state blobs of any content and length, whole and cut short; the state saved after
// them is always one that reads back.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static PlinthVantaProcessor processor;

    checkACutChangesNothingOrTheSame (processor, size, cutPointOf (data, size), [&] (size_t numBytes)
    {
        processor.setStateInformation (data, (int) numBytes);
    });

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()) == nullptr)
        std::abort();

    return 0;
}
