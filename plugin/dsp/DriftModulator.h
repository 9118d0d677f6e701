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
        float leftGain, rightGain;
        nextGains (leftGain, rightGain);
        left *= leftGain;
        right *= rightGain;

        left *= gain;
        right *= gain;
    }

    /** The two channel gains of the next sample; they do not depend on the signal. */
    void nextGains (float& leftGain, float& rightGain) noexcept
    {
        const auto r1 = random.nextFloat();
        const auto m = amount.next();
        gainLeft.setTarget (1.0f - (leftLfo.nextWavetableValue() + r1 * 0.0096f) * m);

        const auto r2 = random.nextFloat();
        gainRight.setTarget (1.0f - (rightLfo.nextWavetableValue() + r2 * 0.0088f) * m);

        leftGain = gainLeft.next();
        rightGain = gainRight.next();
    }

    /** The channel gains of the next numSamples samples. */
    void fillGains (float* leftGains, float* rightGains, int numSamples) noexcept
    {
        if (amount.isGliding() || leftLfo.amount.isGliding() || rightLfo.amount.isGliding())
        {
            for (int i = 0; i < numSamples; ++i)
                nextGains (leftGains[i], rightGains[i]);

            return;
        }

        // the amounts have settled: a ramp that has arrived gives its target
        const auto m = amount.target;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto r1 = random.nextFloat();
            gainLeft.setTarget (1.0f - (leftLfo.nextWavetableValueAtSettledAmount() + r1 * 0.0096f) * m);

            const auto r2 = random.nextFloat();
            gainRight.setTarget (1.0f - (rightLfo.nextWavetableValueAtSettledAmount() + r2 * 0.0088f) * m);

            leftGains[i] = gainLeft.next();
            rightGains[i] = gainRight.next();
        }
    }

    float gain = 1.0f;
    LcgRandom random;
    WavetableLfo leftLfo, rightLfo;
    trellis::LinearRamp gainLeft, gainRight, amount;
};
