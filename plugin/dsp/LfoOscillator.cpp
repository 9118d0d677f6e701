/*
 * Prepares and retunes the oscillator, whose per-sample work is inline in its header. prepareLfo
 * derives the smoother coefficients, phase increment and amplitude ramp from the sample rate, so
 * it comes before playback. The setters only alter state that the next sample picks up.
 */
#include "plugin/dsp/LfoOscillator.h"

LfoOscillator::LfoOscillator()
{
    b = std::exp (-twoPi * normalisedCutoff);
    a = 1.0 - b;

    random.setSeedRandomly();
    randomFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomFilter.prepare ({ sampleRate, 1, 1 });

    frequencyRamp.current = frequencyRamp.target = 0.01f;
    frequencyRamp.steps = (int) std::floor (0.05 * sampleRate);

    setLfoFrequency (1.0);
}

void LfoOscillator::prepareLfo (double newSampleRate)
{
    sampleRate = newSampleRate;
    randomFilter.prepare ({ sampleRate, 1, 1 });
    frequencyRamp.sampleRate = sampleRate;

    normalisedCutoff = (slowSmoothing ? 100.0 : 20000.0) / sampleRate;
    // At 44100 Hz and a 100 Hz cutoff b is about 0.9859 and a about 0.0141; because they sum to 1,
    // a steady input settles at its own level.
    b = std::exp (-twoPi * normalisedCutoff);
    a = 1.0 - b;

    phaseIncrement = frequency * twoPi / sampleRate;
    amplitude.reset ((int) std::floor (0.05 * sampleRate));
    phase = 0.0;
}

void LfoOscillator::setLfoFrequency (double hz)
{
    if (hz == frequency)
        return;

    frequency = hz;
    frequencyRamp.setTarget ((float) hz);

    const auto cutoff = 1.0 / (0.5 * hz);
    randomCutoff = cutoff < 0.01 ? 0.01 : juce::jmin (cutoff, 0.4999 * sampleRate);
    randomFilter.setCutoffFrequency (randomCutoff);
    ++frequencyChanges;
}

void LfoOscillator::setLfoRampTime (double seconds) noexcept
{
    frequencyRamp.steps = (int) std::floor (seconds * sampleRate);
}

void LfoOscillator::syncLfoPhaseToTime (double timeInSeconds, double offset) noexcept
{
    auto p = timeInSeconds * sampleRate * phaseIncrement + offset;

    // far before time 0 a remainder replaces the long run of additions
    if (p < -twoPi * 4096.0)
        p = std::fmod (p, twoPi);

    // At time 0 an offset of -pi/2 becomes 3 pi/2 here, since fmod alone would keep the minus
    // sign.
    while (p < 0.0)
        p += twoPi;

    p = std::fmod (p, twoPi);
    phase = juce::jlimit (0.0, twoPi, p);
}

void LfoOscillator::resetOscillator() noexcept
{
    phase = 0.0;
    rampValue = 0.0;
    y = 0.0;
    lastPhase = 0.0;
    lastRaw = 0.0f;
    // With a positive width, phase 0 counts as sign 1, so sample-and-hold draws a fresh level on
    // the first sample.
    lastSign = -1;
    held = 0.0f;
    randomFilter.reset();
    amplitude.setCurrentAndTargetValue (amplitude.getTargetValue());
}

void LfoOscillator::resetOscillatorPhase (double radians) noexcept
{
    amplitude.reset ((int) std::floor (0.05 * sampleRate));
    phase = juce::jlimit (0.0, twoPi, radians);
}
