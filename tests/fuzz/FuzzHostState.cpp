#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/FuzzProcessorChecks.h"

#include <cstdint>

// Host state blobs of any content and length.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static PlinthVantaProcessor processor;

    processor.setStateInformation (data, (int) size);
    checkParametersAreSane (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()) == nullptr)
        std::abort();

    return 0;
}
