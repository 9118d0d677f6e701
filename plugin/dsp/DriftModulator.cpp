/*
 * Prepares a modulator's random wave and glide settings, and fills the gains of two modulators
 * together. Preparation draws from the modulator's own generator, so the order of the draws
 * decides which value each setting gets. Filling goes sample by sample through nextGains while an
 * amount still glides, and otherwise in four lanes on copies of the state, which are written back
 * at the end so that the next block can take either path.
 */
#include "plugin/dsp/DriftModulator.h"

#include "plugin/dsp/RampLanes.h"

DriftModulator::DriftModulator()
{
    gainLeft.setTarget (1.0f);
    gainRight.setTarget (1.0f);
    amount.setTarget (1.0f);
}

void DriftModulator::prepareDriftModulator (double sampleRate) noexcept
{
    // a rate in [2, 5) Hz: the whole part first, then the fraction
    auto drawRate = [this]
    {
        const auto whole = (float) (2 + random.nextInt (3));
        return whole + random.nextFloat();
    };

    leftLfo.prepareWavetableLfo (sampleRate);
    leftLfo.setWavetableRate (drawRate());
    leftLfo.amount.setTarget (0.0996f);

    rightLfo.prepareWavetableLfo (sampleRate);
    rightLfo.setWavetableRate (drawRate());
    rightLfo.amount.setTarget (0.08976f);

    gainLeft.sampleRate = sampleRate;
    // The glide lasts between 0.5678 and 0.7678 s: at 48000 Hz, a draw of 0.5 gives floor (0.6678
    // * 48000) = 32054 steps.
    gainLeft.steps = (int) std::floor (((double) random.nextFloat() * 0.2 + 0.5678) * sampleRate);
    gainRight.sampleRate = sampleRate;
    gainRight.steps = (int) std::floor (((double) random.nextFloat() * 0.2 + 0.5) * sampleRate);
    amount.setSampleRateAndLength (sampleRate, 0.01);

    gainLeft.reset();
    gainRight.reset();
    amount.reset();
}

void DriftModulator::fillGains (DriftModulator& first, DriftModulator& second, FloatLanes* gains, int numSamples) noexcept
{
    const auto gliding = [] (const DriftModulator& d)
    {
        return d.amount.isGliding() || d.leftLfo.amount.isGliding() || d.rightLfo.amount.isGliding();
    };

    // One gliding amount sends both modulators down the scalar path, because the lanes below hold
    // the amounts constant for the whole block.
    if (gliding (first) || gliding (second))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float left1, right1, left2, right2;
            first.nextGains (left1, right1);
            second.nextGains (left2, right2);
            gains[i] = FloatLanes::of (left1, right1, left2, right2);
        }

        return;
    }

    // The amounts have settled: a ramp that has arrived gives its target. The four channels
    // then take the same steps, lane by lane.
    WavetableLfo::Lanes lfos ({ &first.leftLfo, &first.rightLfo, &second.leftLfo, &second.rightLfo });
    RampLanes ramps ({ &first.gainLeft, &first.gainRight, &second.gainLeft, &second.gainRight });
    const auto amounts = FloatLanes::pairs (first.amount.target, second.amount.target);
    const auto noise = FloatLanes::of (0.0096f, 0.0088f, 0.0096f, 0.0088f);
    const auto one = FloatLanes::broadcast (1.0f);

    // the generators in locals: the gains written could otherwise be their memory
    auto firstRandom = first.random, secondRandom = second.random;

    for (int i = 0; i < numSamples; ++i)
    {
        // each generator draws for its left channel first
        const auto r1 = firstRandom.nextBits();
        const auto r2 = firstRandom.nextBits();
        const auto r3 = secondRandom.nextBits();
        const auto r4 = secondRandom.nextBits();
        const auto r = LcgRandom::floatsFromBits (r1, r2, r3, r4);

        // The same formula as nextGains: with a wave value of 0.05, r = 0.5 and amount 1, a left
        // lane's target is 1 - (0.05 + 0.0048) = 0.9452.
        gains[i] = ramps.setTargetAndNext (one - (lfos.nextAtSettledAmount() + r * noise) * amounts);
    }

    // Without this the next block would repeat the same noise.
    first.random = firstRandom;
    second.random = secondRandom;
    lfos.store();
    ramps.store();
}
