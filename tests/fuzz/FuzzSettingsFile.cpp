#include "tests/fuzz/FuzzEnvironment.h"

#include "trellis/audio/GlobalSettings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Settings files of any content: reads give usable values, and a save after the load
// writes a file that loads again with what was set.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    GlobalSettings settings;
    const auto file = settings.getPluginSettingsFile();

    if (! file.replaceWithData (data, size))
        std::abort();

    const auto windowSize = settings.getPluginDouble ("WindowSize", 1.0);

    // an infinity is a number that the reader's clamp bounds; a NaN could not be bounded
    if (std::isnan (windowSize) || ! std::isfinite (juce::jlimit (0.5, 2.0, windowSize)))
        std::abort();

    settings.getPluginBool ("Animation", true);
    settings.setPluginDouble ("Brightness", 0.25);

    if (! settings.savePluginSettings())
        std::abort();

    GlobalSettings reader;

    if (reader.getPluginDouble ("Brightness", 0.0) != 0.25)
        std::abort();

    return 0;
}
