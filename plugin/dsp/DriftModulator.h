#pragma once

#include "plugin/dsp/LcgRandom.h"
#include "plugin/dsp/WavetableLfo.h"

/** A slow random gain wobble of a stereo pair: each channel's gain follows a noisy
    target, one minus a random two-level wave plus a little noise, through a glide that
    restarts on every sample.
*/
class DriftModulator
{
public:
    DriftModulator();

    /** Draws new rates and glide lengths for a sample rate. */
    void prepareDriftModulator (double sampleRate) noexcept;

    void processDriftModulator (float& left, float& right) noexcept
    {
        const auto r1 = random.nextFloat();
        const auto m = amount.next();
        gainLeft.setTarget (1.0f - (leftLfo.nextWavetableValue() + r1 * 0.0096f) * m);

        const auto r2 = random.nextFloat();
        gainRight.setTarget (1.0f - (rightLfo.nextWavetableValue() + r2 * 0.0088f) * m);

        left *= gainLeft.next();
        right *= gainRight.next();

        left *= gain;
        right *= gain;
    }

    float gain = 1.0f;
    LcgRandom random;
    WavetableLfo leftLfo, rightLfo;
    trellis::LinearRamp gainLeft, gainRight, amount;
};
