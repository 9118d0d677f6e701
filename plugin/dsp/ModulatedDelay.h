#pragma once

#include "plugin/dsp/PairDelayLine.h"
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
        float position;
        fillReadPositions (&lfo, &position, 1);
        const auto out = processAtReadPosition (DoublePair::of ((double) left, (double) right), position).toFloats();
        left = out.lane0();
        right = out.lane1();
    }

    /** The read positions of the next numSamples samples: they depend on the oscillator and
        the depth, not on the signal. Advances the depth ramp, not the line. */
    void fillReadPositions (const float* lfo, float* positions, int numSamples) noexcept
    {
        auto w = line.writeIndex;
        int k = 0;

        if (! depthRamp.isGliding())
            k = fillSettledReadPositions (lfo, positions, numSamples, w);

        for (; k < numSamples; ++k)
        {
            // a ramp that has arrived gives its target
            const auto d = depthRamp.isGliding() ? depthRamp.next() : depthRamp.target;
            positions[k] = readPosition (w, (float) sweepSamples * lfo[k] * d + 3.0f);

            if (++w == line.length)
                w = 0;
        }
    }

    /** One sample of both channels, read at a position from fillReadPositions: input holds
        the two float samples widened to double, the result the delayed pair, still to be
        rounded to floats. */
    DoublePair processAtReadPosition (DoublePair input, float position) noexcept
    {
        const auto i = (int) position;
        const auto f = (double) (position - (float) i);
        const auto out = read (line.buffer.data() + i, f);
        line.push (input);
        return out;
    }

    /** Silences the line; the depth and the sweep stay. */
    void clearLines() noexcept { line.clear(); }

    int getSweepSamples() const noexcept { return sweepSamples; }
    float getDepth() const noexcept { return depth; }

private:
    // Where the sample delay samples before the one written at w lies in the line.
    float readPosition (int w, float delay) const noexcept
    {
        const auto n = (float) line.length;
        auto p = (float) (w - 1) - delay;

        while (p < 0.0f)
            p += n;

        while (p >= n)
            p -= n;

        return p;
    }

    // fillReadPositions with the depth settled, four samples at a time as far as whole groups
    // go; returns the samples done and moves w on by them.
    int fillSettledReadPositions (const float* lfo, float* positions, int numSamples, int& w) const noexcept
    {
        const auto length = line.length;
        const auto n = FloatLanes::broadcast ((float) length);
        const auto sweep = FloatLanes::broadcast ((float) sweepSamples);
        const auto depthNow = FloatLanes::broadcast (depthRamp.target);
        const auto three = FloatLanes::broadcast (3.0f), zero = FloatLanes::broadcast (0.0f);
        const auto lengths = _mm_set1_epi32 (length);
        int k = 0;

        for (; k + 4 <= numSamples; k += 4)
        {
            // the write index of each of the four samples, wrapping at the line's end
            auto ws = _mm_add_epi32 (_mm_set1_epi32 (w), _mm_setr_epi32 (0, 1, 2, 3));
            ws = _mm_sub_epi32 (ws, _mm_and_si128 (_mm_cmpgt_epi32 (ws, _mm_sub_epi32 (lengths, _mm_set1_epi32 (1))), lengths));

            const auto delay = sweep * FloatLanes::load (lfo + k) * depthNow + three;
            auto p = FloatLanes (_mm_cvtepi32_ps (_mm_sub_epi32 (ws, _mm_set1_epi32 (1)))) - delay;
            p = FloatLanes::select (p < zero, p + n, p);

            if (((p < zero) | (p >= n)).any())
            {
                // a delay beyond the line's length: one step of the wrap did not do
                for (int j = 0; j < 4; ++j)
                    positions[k + j] = readPosition ((w + j) % length, (float) sweepSamples * lfo[k + j] * depthRamp.target + 3.0f);
            }
            else
            {
                p.store (positions + k);
            }

            w += 4;

            if (w >= length)
                w -= length;
        }

        return k;
    }

    // Four-point cubic interpolation between y1 and y2, in double precision, of both
    // channels at once: each lane does the very operations of the one-channel form
    //     c1 = 0.5 (y2 - y0), c2 = y0 - 2.5 y1 + 2 y2 - 0.5 y3, c3 = 0.5 (y3 - y0) + 1.5 (y1 - y2)
    //     ((c3 f + c2) f + c1) f + y1
    // in the same order, so the results are the same to the bit.
    static DoublePair read (const DoublePair* taps, double fraction) noexcept
    {
        const auto y0 = taps[0], y1 = taps[1], y2 = taps[2], y3 = taps[3];
        const auto half = DoublePair::broadcast (0.5);
        const auto c1 = half * (y2 - y0);
        const auto c2 = y0 - DoublePair::broadcast (2.5) * y1 + DoublePair::broadcast (2.0) * y2 - half * y3;
        const auto c3 = half * (y3 - y0) + DoublePair::broadcast (1.5) * (y1 - y2);
        const auto f = DoublePair::broadcast (fraction);
        return ((c3 * f + c2) * f + c1) * f + y1;
    }

    PairDelayLine line;
    trellis::LinearRamp depthRamp;
    double sampleRate = 44100.0;
    int sweepSamples = 1;
    float depth = 0.5f;
};
