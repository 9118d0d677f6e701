#pragma once

#include "plugin/dsp/LfoShapes.h"
#include "plugin/dsp/LfoWave.h"
#include "trellis/audio/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The phase-accumulator oscillator behind every spin unit: ten wave shapes plus a
    random-smooth mode, a linear frequency glide, a smoothed amplitude and a one-pole
    output low-pass (100 Hz) that rounds the edges of the stepped shapes.
*/
class LfoOscillator
{
public:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    static constexpr double pi = juce::MathConstants<double>::pi;

    using enum LfoWave::Index;

    LfoOscillator();

    void prepareLfo (double newSampleRate);

    /** A new frequency glides over the ramp's length; the same frequency again does nothing. */
    void setLfoFrequency (double hz);

    /** Glide length for later frequency changes; a glide in progress keeps its step. */
    void setLfoRampTime (double seconds) noexcept;

    float nextLfoValue() noexcept
    {
        advanceFrequency();
        lastPhase = phase;
        lastRaw = shapeValue();
        return finishSample (lastRaw);
    }

    /** Moves the phase, frequency glide and amplitude on by one sample without computing an
        output, for an oscillator whose output nobody reads. */
    void advanceLfoWithoutOutput() noexcept
    {
        advanceFrequency();
        rampValue = (double) ((float) (phase / pi) - 1.0f);
        advancePhase();
        amplitude.getNextValue();
    }

    /** True for the shapes that draw random numbers: every output draws its own. */
    bool drawsRandomNumbers() const noexcept { return waveIndex == sampleAndHold || waveIndex == randomSmooth; }

    /** The phase at which the latest sample was taken, and its shape value. */
    double lastPhase = 0.0;
    float lastRaw = 0.0f;

    /** The random-smooth filter's cutoff for the present frequency, and a count of the
        frequency changes, by which outputs that follow this oscillator re-tune their own. */
    double randomCutoff = 1000.0;
    unsigned int frequencyChanges = 0;

    /** The phase of a wave that has run since host time 0 at the present increment, shifted by offset. */
    void syncLfoPhaseToTime (double timeInSeconds, double offset) noexcept;

    void resetOscillatorPhase (double radians) noexcept;

    /** Back to phase 0 with the output smoother, the random-smooth filter and the held
        sample-and-hold value cleared and the amplitude at its target; rate and wave stay. */
    void resetOscillator() noexcept;
    double getLfoPhase() const noexcept { return phase; }
    void setLfoPhase (double radians) noexcept { phase = juce::jlimit (0.0, twoPi, radians); }
    void setLfoWave (int index) noexcept { waveIndex = index; }
    void setLfoAmplitude (float newAmplitude) noexcept { amplitude.setTargetValue (newAmplitude); }

    double frequency = 1.0;
    int waveIndex = 0;
    bool slowSmoothing = true;
    double a = 0.0, b = 0.0, y = 0.0, normalisedCutoff = 0.45;
    double phaseIncrement = 1.0;
    double phase = 0.0;
    float width = 0.5f;
    double invPi = 1.0 / juce::MathConstants<double>::pi;
    juce::SmoothedValue<float> amplitude { 1.0f };
    int lastSign = -1;
    float held = 0.0f;
    juce::Random random;
    juce::dsp::FirstOrderTPTFilter<double> randomFilter;
    double rampValue = 0.0;
    double sampleRate = 44100.0;
    trellis::LinearRamp frequencyRamp;

private:
    void advanceFrequency() noexcept
    {
        if (frequencyRamp.countdown > 0)
            phaseIncrement = (double) frequencyRamp.next() * twoPi / sampleRate;
    }

    void advancePhase() noexcept
    {
        phase += phaseIncrement;

        while (phase >= twoPi)
            phase -= twoPi;
    }

    float finishSample (float raw) noexcept
    {
        rampValue = (double) ((float) (phase / pi) - 1.0f);
        advancePhase();

        const auto amp = amplitude.getNextValue();
        y = a * (double) (amp * raw) + b * y;
        return (float) y;
    }

public:
    /** Sample-and-hold at a phase: a new random level at every change of sign. */
    static float sampleAndHoldAt (double atPhase, float pulseWidth, int& lastSign, float& held, juce::Random& random) noexcept
    {
        const auto sign = LfoShapes::isPositiveHalf (atPhase, pulseWidth) ? 1 : -1;

        if ((float) lastSign != (float) sign)
        {
            lastSign = sign;
            held = (random.nextFloat() - 0.5f) * 2.0f;
        }

        return held;
    }

    /** Random smooth at a phase: a sine whose phase jitters by up to a radian, filtered. */
    static float randomSmoothAt (double atPhase, juce::Random& random, juce::dsp::FirstOrderTPTFilter<double>& filter) noexcept
    {
        const auto r = (double) random.nextFloat();
        return (float) filter.processSample (0, (double) (float) std::sin (r + atPhase));
    }

private:
    float shapeValue() noexcept
    {
        switch (waveIndex)
        {
            case sine:          return LfoShapes::sineAt (phase);
            case triangle:      return LfoShapes::triangleAt (phase);
            case rampUp:        return LfoShapes::rampUpAt (phase);
            case rampDown:      return LfoShapes::rampDownAt (phase);
            case square:        return LfoShapes::squareAt (phase, width);
            case sineUp:        return LfoShapes::sineUpAt (phase);
            case sineDown:      return LfoShapes::sineDownAt (phase);
            case expUp:         return LfoShapes::expUpAt (phase);
            case expDown:       return LfoShapes::expDownAt (phase);
            case sampleAndHold: return sampleAndHoldAt (phase, width, lastSign, held, random);
            case randomSmooth:  return randomSmoothAt (phase, random, randomFilter);
            default:            return 0.0f;
        }
    }
};
