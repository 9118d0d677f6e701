#pragma once

#include "trellis/audio/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Delays the dry copy of the main input by the 3 samples that the processed path
    carries, so that the mix blends aligned signals.
*/
class DryDelayLine
{
public:
    static constexpr int bufferLength = 131072;
    static constexpr float latencySamples = 3.0f;

    DryDelayLine();

    /** Called at the start of every block; glides to 3 samples the first time only. */
    void setDryDelayTarget() noexcept { delay.setTarget (latencySamples); }

    void processDryDelay (float& left, float& right) noexcept
    {
        // kept inside the buffer's index range so that it never overflows
        writeIndex = (writeIndex - 1) & mask;
        const auto w = writeIndex;

        const auto fb = feedback.next();
        auto* bufferLeft = buffer.getWritePointer (0);
        auto* bufferRight = buffer.getWritePointer (1);
        bufferLeft[w] = fb * lastOutLeft + left;
        bufferRight[w] = fb * lastOutRight + right;

        if (clip)
        {
            bufferLeft[w] = juce::jlimit (-1.0f, 1.0f, bufferLeft[w]);
            bufferRight[w] = juce::jlimit (-1.0f, 1.0f, bufferRight[w]);
        }

        const auto d = delay.next();
        const auto whole = (int) d;
        const auto r = (writeIndex + whole) & mask;
        const auto r1 = (r + 1) & mask;
        const auto f = d - (float) whole;

        lastOutLeft = left = f * bufferLeft[r1] + (1.0f - f) * bufferLeft[r];
        lastOutRight = right = f * bufferRight[r1] + (1.0f - f) * bufferRight[r];
    }

    /** Silence; the delay keeps its length. */
    void clear() noexcept
    {
        buffer.clear();
        writeIndex = bufferLength - 1;
        lastOutLeft = lastOutRight = 0.0f;
    }

    /** processDryDelay over a block of both channels. */
    void processDryDelay (float* left, float* right, int numSamples) noexcept
    {
        if (feedback.isGliding() || delay.isGliding())
        {
            for (int i = 0; i < numSamples; ++i)
                processDryDelay (left[i], right[i]);

            return;
        }

        // both ramps have arrived and give their targets; the state in locals, since the
        // samples written could otherwise be its memory
        const auto fb = feedback.target;
        const auto d = delay.target;
        const auto whole = (int) d;
        const auto f = d - (float) whole;
        auto* bufferLeft = buffer.getWritePointer (0);
        auto* bufferRight = buffer.getWritePointer (1);
        auto w = writeIndex;
        auto outLeft = lastOutLeft, outRight = lastOutRight;
        const auto wrap = mask;
        const auto clipped = clip;

        for (int i = 0; i < numSamples; ++i)
        {
            w = (w - 1) & wrap;
            bufferLeft[w] = fb * outLeft + left[i];
            bufferRight[w] = fb * outRight + right[i];

            if (clipped)
            {
                bufferLeft[w] = juce::jlimit (-1.0f, 1.0f, bufferLeft[w]);
                bufferRight[w] = juce::jlimit (-1.0f, 1.0f, bufferRight[w]);
            }

            const auto r = (w + whole) & wrap;
            const auto r1 = (r + 1) & wrap;
            outLeft = left[i] = f * bufferLeft[r1] + (1.0f - f) * bufferLeft[r];
            outRight = right[i] = f * bufferRight[r1] + (1.0f - f) * bufferRight[r];
        }

        writeIndex = w;
        lastOutLeft = outLeft;
        lastOutRight = outRight;
    }

    float getDelay() const noexcept { return delay.current; }
    const trellis::LinearRamp& getDelayRamp() const noexcept { return delay; }

private:
    juce::AudioBuffer<float> buffer { 2, bufferLength };
    int mask = bufferLength - 1;
    int writeIndex = bufferLength - 1;
    trellis::LinearRamp feedback;
    float lastOutLeft = 0.0f, lastOutRight = 0.0f;
    trellis::LinearRamp delay;
    bool clip = false;
};
