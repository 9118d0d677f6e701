#pragma once

#include "plugin/dsp/ShortDelayLine.h"
#include "trellis/audio/LinearRamp.h"

#include <emmintrin.h>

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
        processAtReadPosition (left, right, position);
    }

    /** The read positions of the next numSamples samples: they depend on the oscillator and
        the depth, not on the signal. Advances the depth ramp, not the lines. */
    void fillReadPositions (const float* lfo, float* positions, int numSamples) noexcept
    {
        // both lines are written together, so one read position serves both
        const auto n = (float) leftLine.length;
        const auto settled = ! depthRamp.isGliding();
        auto w = leftLine.writeIndex;

        for (int k = 0; k < numSamples; ++k)
        {
            // a ramp that has arrived gives its target
            const auto d = settled ? depthRamp.target : depthRamp.next();
            const auto delay = (float) sweepSamples * lfo[k] * d + 3.0f;
            auto p = (float) (w - 1) - delay;

            while (p < 0.0f)
                p += n;

            while (p >= n)
                p -= n;

            positions[k] = p;

            if (++w == leftLine.length)
                w = 0;
        }
    }

    /** One sample through both lines, read at a position from fillReadPositions. */
    void processAtReadPosition (float& left, float& right, float position) noexcept
    {
        const auto i = (int) position;
        const auto f = (double) (position - (float) i);
        float outLeft, outRight;
        read (leftLine.buffer.data() + i, rightLine.buffer.data() + i, f, outLeft, outRight);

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
    // Four-point cubic interpolation between y1 and y2, in double precision, of both
    // channels at once: each lane does the very operations of the one-channel form
    //     c1 = 0.5 (y2 - y0), c2 = y0 - 2.5 y1 + 2 y2 - 0.5 y3, c3 = 0.5 (y3 - y0) + 1.5 (y1 - y2)
    //     ((c3 f + c2) f + c1) f + y1
    // in the same order, so the results are the same to the bit.
    static void read (const float* left, const float* right, double f, float& outLeft, float& outRight) noexcept
    {
        const auto l = _mm_loadu_ps (left);
        const auto r = _mm_loadu_ps (right);
        const auto low = _mm_unpacklo_ps (l, r);  // l0 r0 l1 r1
        const auto high = _mm_unpackhi_ps (l, r); // l2 r2 l3 r3
        const auto y0 = _mm_cvtps_pd (low);
        const auto y1 = _mm_cvtps_pd (_mm_movehl_ps (low, low));
        const auto y2 = _mm_cvtps_pd (high);
        const auto y3 = _mm_cvtps_pd (_mm_movehl_ps (high, high));

        const auto half = _mm_set1_pd (0.5);
        const auto c1 = _mm_mul_pd (half, _mm_sub_pd (y2, y0));
        const auto c2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (y0, _mm_mul_pd (_mm_set1_pd (2.5), y1)),
                                                _mm_mul_pd (_mm_set1_pd (2.0), y2)),
                                    _mm_mul_pd (half, y3));
        const auto c3 = _mm_add_pd (_mm_mul_pd (half, _mm_sub_pd (y3, y0)),
                                    _mm_mul_pd (_mm_set1_pd (1.5), _mm_sub_pd (y1, y2)));
        const auto ff = _mm_set1_pd (f);
        const auto out = _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (c3, ff), c2), ff), c1), ff), y1);
        const auto narrowed = _mm_cvtpd_ps (out);
        outLeft = _mm_cvtss_f32 (narrowed);
        outRight = _mm_cvtss_f32 (_mm_shuffle_ps (narrowed, narrowed, 1));
    }

    ShortDelayLine leftLine, rightLine;
    trellis::LinearRamp depthRamp;
    double sampleRate = 44100.0;
    int sweepSamples = 1;
    float depth = 0.5f;
};
