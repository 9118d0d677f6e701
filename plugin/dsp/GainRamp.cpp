/*
 * Fades all channels in or out with one linear gain, which carries over from block to block.
 */
#include "plugin/dsp/GainRamp.h"

void GainRamp::applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    buffer.setNotClear();

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();

    if (isFadingOut())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Limited before use, since the previous subtraction may have passed the floor.
            if (gain < floor)
                gain = floor;

            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] *= gain;

            gain -= step;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // From 1 upwards the samples stay untouched.
            if (gain < 1.0f)
                for (int channel = 0; channel < numChannels; ++channel)
                    channels[channel][i] *= gain;

            gain += step;
        }
    }
}
