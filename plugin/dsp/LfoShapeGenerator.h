#pragma once

#include "trellis/audio/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The oscillator that the LFO display draws from: the same ten shapes as the audio
    oscillators, unsmoothed, plus a random mode that jumps between sub-shapes.
*/
class LfoShapeGenerator
{
public:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    static constexpr double pi = juce::MathConstants<double>::pi;

    LfoShapeGenerator();

    void prepareShapeGenerator (double newSampleRate);
    void setShapeFrequency (double hz);
    void setShapeRampTime (double seconds) noexcept;

    /** Restarts the amplitude at its target and sets the phase, wrapped once into 0 .. 2 pi. */
    void resetLfoPhase (double radians) noexcept;
    void setShapePhase (double radians) noexcept;

    float nextShapeValue() noexcept;
    float nextScaledShapeValue() noexcept;

    void setShapeWave (int index) noexcept { waveIndex = index; }
    void setShapeWidth (float newWidth) noexcept { width = newWidth; }
    void setShapeAmplitude (float newAmplitude) noexcept { amplitude.setTargetValue (newAmplitude); }

    double sampleRate = 44100.0;
    double frequency = 1.0;
    int waveIndex = 0;
    double phaseIncrement = 1.0;
    double phase = 0.0;
    float width = 0.5f;
    double invPi = 1.0 / juce::MathConstants<double>::pi;
    juce::SmoothedValue<float> amplitude { 1.0f };
    int lastSign = -1;
    float held = 0.0f;
    int randomSubShape = 0;
    juce::dsp::FirstOrderTPTFilter<double> randomFilter;
    juce::Random random;
    trellis::LinearRamp frequencyRamp;

private:
    static double wrappedOnce (double radians) noexcept;
    float shapeValue() noexcept;
    float subShapeValue() const noexcept;
};
