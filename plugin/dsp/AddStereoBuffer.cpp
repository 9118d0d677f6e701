/*
 * Mixes source into destination in place at unity gain; numSamples is not checked against either
 * buffer's length.
 */
#include "plugin/dsp/AddStereoBuffer.h"

void addStereoBuffer (juce::AudioBuffer<float>& destination, juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    destination.setNotClear();
    source.setNotClear();

    // The smaller channel count wins, so a missing channel is never indexed.
    const auto numChannels = juce::jmin (2, destination.getNumChannels(), source.getNumChannels());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = destination.getWritePointer (channel);
        const auto* in = source.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            out[i] += in[i];
    }
}
