#include "tests/fuzz/FuzzEnvironment.h"

#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/XmlText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Settings files of any content: reads give usable values; a save after the load writes
// exactly when the file was read whole or held nothing, and then writes a file that loads
// again with what was set; otherwise the file stays byte for byte as it was.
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

    const auto text = BoundedFileReader::decodeText (juce::MemoryBlock (data, size));
    const auto mayBeReplaced = text.has_value() && (text->trim().isEmpty() || XmlText::parseComplete (*text) != nullptr);

    if (settings.savePluginSettings() != mayBeReplaced)
        std::abort();

    if (mayBeReplaced)
    {
        GlobalSettings reader;

        if (reader.getPluginDouble ("Brightness", 0.0) != 0.25)
            std::abort();
    }
    else
    {
        juce::MemoryBlock after;

        if (! file.loadFileAsData (after) || after != juce::MemoryBlock (data, size))
            std::abort();
    }

    return 0;
}
