#pragma once

#include "plugin/dsp/FloatLanes.h"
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

    /** The channel gains of two modulators side by side, for numSamples samples: per sample
        four lanes, first's left and right and second's left and right, each what nextGains
        gives for its modulator. */
    static void fillGains (DriftModulator& first, DriftModulator& second, FloatLanes* gains, int numSamples) noexcept;

    float gain = 1.0f;
    LcgRandom random;
    WavetableLfo leftLfo, rightLfo;
    trellis::LinearRamp gainLeft, gainRight, amount;
};
