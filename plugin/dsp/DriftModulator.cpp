#include "plugin/dsp/DriftModulator.h"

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
    gainLeft.steps = (int) std::floor (((double) random.nextFloat() * 0.2 + 0.5678) * sampleRate);
    gainRight.sampleRate = sampleRate;
    gainRight.steps = (int) std::floor (((double) random.nextFloat() * 0.2 + 0.5) * sampleRate);
    amount.setSampleRateAndLength (sampleRate, 0.01);

    gainLeft.reset();
    gainRight.reset();
    amount.reset();
}
