#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The bus layouts that the processor accepts (it declares a stereo main input and output
    and a stereo side chain that starts disabled). */
struct PlinthVantaBuses
{
    /** Mono in to mono or stereo out, stereo in to stereo out, each with the side chain
        disabled, mono or stereo, and no second output bus. */
    static bool isLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts);
};
