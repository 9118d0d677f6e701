#pragma once

#include "plugin/dsp/FloatLanes.h"
#include "trellis/audio/LinearRamp.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Delays the dry copy of the main input by the 3 samples that the processed path
    carries, so that the mix blends aligned signals.

    The line holds 131072 sample frames; a frame keeps the left and the right sample side by
    side, so that both channels take each step together, in two lanes.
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
        const auto fb = feedback.next();
        const auto d = delay.next();
        const auto out = step (FloatLanes::pairOf (left, right), fb, d, writeIndex, lastOut);
        left = out.lane0();
        right = out.lane1();
    }

    /** Silence; the delay keeps its length. */
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = bufferLength - 1;
        lastOut = FloatLanes::broadcast (0.0f);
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
        auto w = writeIndex;
        auto out = lastOut;

        for (int i = 0; i < numSamples; ++i)
        {
            out = step (FloatLanes::pairOf (left[i], right[i]), fb, d, w, out);
            left[i] = out.lane0();
            right[i] = out.lane1();
        }

        writeIndex = w;
        lastOut = out;
    }

    float getDelay() const noexcept { return delay.current; }
    const trellis::LinearRamp& getDelayRamp() const noexcept { return delay; }

private:
    // One frame in, one frame out, with feedback fb and the delay d in samples: the output is
    // the input of int (d) frames ago blended with the one before that.
    FloatLanes step (FloatLanes input, float fb, float d, int& w, FloatLanes previousOut) noexcept
    {
        // kept inside the buffer's index range so that it never overflows
        w = (w - 1) & mask;
        auto written = FloatLanes::broadcast (fb) * previousOut + input;

        if (clip)
            written = written.limitedTo (FloatLanes::broadcast (-1.0f), FloatLanes::broadcast (1.0f));

        written.storePair (frameAt (w));

        const auto whole = (int) d;
        const auto r = (w + whole) & mask;
        const auto r1 = (r + 1) & mask;
        const auto f = FloatLanes::broadcast (d - (float) whole);
        return f * FloatLanes::loadPair (frameAt (r1)) + (FloatLanes::broadcast (1.0f) - f) * FloatLanes::loadPair (frameAt (r));
    }

    float* frameAt (int index) noexcept { return buffer.data() + 2 * (size_t) index; }

    std::vector<float> buffer = std::vector<float> (2 * (size_t) bufferLength, 0.0f);
    int mask = bufferLength - 1;
    int writeIndex = bufferLength - 1;
    trellis::LinearRamp feedback;
    FloatLanes lastOut = FloatLanes::broadcast (0.0f);
    trellis::LinearRamp delay;
    bool clip = false;
};
