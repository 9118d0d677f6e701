#pragma once

#include "plugin/dsp/ShortDelayLine.h"
#include "trellis/audio/LinearRamp.h"

/** The vibrato of a stereo pair: a delay of 3 samples plus up to 2 ms times depth,
    swept by an oscillator value and read with four-point cubic interpolation.
*/
class ModulatedDelay
{
public:
    ModulatedDelay();

    void prepareModulatedDelay (double newSampleRate);
    void setModulatedDelayDepth (float newDepth) noexcept;

    /** lfo in 0 .. 1 sweeps the delay from 3 samples to 3 + sweepSamples * depth. */
    void processModulatedDelay (float& left, float& right, float lfo) noexcept
    {
        const auto d = depthRamp.next();
        const auto delay = (float) sweepSamples * lfo * d + 3.0f;

        // both lines are written together, so one read position serves both
        const auto n = (float) leftLine.length;
        auto p = (float) (leftLine.writeIndex - 1) - delay;

        while (p < 0.0f)
            p += n;

        while (p >= n)
            p -= n;

        const auto i = (int) p;
        const auto f = (double) (p - (float) i);
        const auto outLeft = read (leftLine, i, f);
        const auto outRight = read (rightLine, i, f);

        leftLine.push (left);
        rightLine.push (right);

        left = outLeft;
        right = outRight;
    }

    /** Silences both lines; the depth and the sweep stay. */
    void clearLines() noexcept
    {
        leftLine.clear();
        rightLine.clear();
    }

    int getSweepSamples() const noexcept { return sweepSamples; }
    float getDepth() const noexcept { return depth; }

private:
    static float read (const ShortDelayLine& line, int i, double f) noexcept
    {
        const auto* y = line.buffer.data() + i;
        const double y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];

        const auto c1 = 0.5 * (y2 - y0);
        const auto c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
        const auto c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
        return (float) (((c3 * f + c2) * f + c1) * f + y1);
    }

    ShortDelayLine leftLine, rightLine;
    trellis::LinearRamp depthRamp;
    double sampleRate = 44100.0;
    int sweepSamples = 1;
    float depth = 0.5f;
};
