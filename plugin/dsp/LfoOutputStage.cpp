/*
 * Sets the rate-dependent smoother and ramp of one follower output, and returns it to rest.
 */
#include "plugin/dsp/LfoOutputStage.h"

LfoOutputStage::LfoOutputStage()
{
    b = std::exp (-LfoOscillator::twoPi * 0.45);
    a = 1.0 - b;

    random.setSeedRandomly();
    randomFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomFilter.prepare ({ sampleRate, 1, 1 });
}

void LfoOutputStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    randomFilter.prepare ({ sampleRate, 1, 1 });

    b = std::exp (-LfoOscillator::twoPi * (100.0 / sampleRate));
    a = 1.0 - b;

    amplitude.reset ((int) std::floor (0.05 * sampleRate));
}

void LfoOutputStage::reset() noexcept
{
    y = 0.0;
    // The resting value that next() gives for y = 0, 0.5 * 0 + 0.5, and returns while the unit
    // holds.
    heldOutput = 0.5f;
    lastSign = -1;
    held = 0.0f;
    randomFilter.reset();
    amplitude.setCurrentAndTargetValue (amplitude.getTargetValue());
}
