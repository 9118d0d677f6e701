#pragma once

#include "plugin/dsp/DoubleLanes.h"
#include "plugin/dsp/SpinLfo.h"

/** One more output of a spin unit's oscillator: the vibrato and the pan follow the tremolo's
    oscillator this way, so that its phase, frequency glide, spin states and shape are
    computed once per sample for all three. Each output keeps what is its own: its amplitude
    ramp, its 100 Hz output smoother and its held value, and for the two shapes that draw
    random numbers (sample-and-hold, random smooth) its own generator, level and filter.

    Call next() once per sample, right after the followed unit's nextSpinValue(), or hand the
    output to the unit's processBlock as one of its followers.
*/
class LfoOutputStage
{
public:
    LfoOutputStage();

    /** The oscillator's preparation, for this output: smoother, filter and amplitude ramp. */
    void prepare (double newSampleRate);

    void setAmplitude (float newAmplitude) noexcept { amplitude.setTargetValue (newAmplitude); }

    /** Back to a settled output, as the followed unit's reset leaves its own. */
    void reset() noexcept;

    float next (const SpinLfo& unit) noexcept
    {
        if (unit.holding)
            return heldOutput;

        float raw;

        if (unit.waveIndex == LfoWave::sampleAndHold)
        {
            raw = LfoOscillator::sampleAndHoldAt (unit.lastPhase, unit.width, lastSign, held, random);
        }
        else if (unit.waveIndex == LfoWave::randomSmooth)
        {
            if (cutoffChangesSeen != unit.frequencyChanges)
            {
                cutoffChangesSeen = unit.frequencyChanges;
                randomFilter.setCutoffFrequency (unit.randomCutoff);
            }

            raw = LfoOscillator::randomSmoothAt (unit.lastPhase, random, randomFilter);
        }
        else
        {
            raw = unit.lastRaw;
        }

        const auto amp = amplitude.getNextValue();
        y = a * (double) (amp * raw) + b * y;
        heldOutput = 0.5f * (float) y + 0.5f;
        return heldOutput;
    }

    /** next() for numSamples samples at which the followed unit ran without holding, with a
        shape that draws no random numbers: raws are the shape values it took. */
    void followSteadily (const float* raws, float* out, int numSamples) noexcept
    {
        auto smoothed = y;

        if (amplitude.isSmoothing())
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto amp = amplitude.getNextValue();
                smoothed = a * (double) (amp * raws[i]) + b * smoothed;
                out[i] = 0.5f * (float) smoothed + 0.5f;
            }
        }
        else
        {
            const auto amp = amplitude.getTargetValue();

            for (int i = 0; i < numSamples; ++i)
            {
                smoothed = a * (double) (amp * raws[i]) + b * smoothed;
                out[i] = 0.5f * (float) smoothed + 0.5f;
            }
        }

        if (numSamples <= 0)
            return;

        y = smoothed;
        heldOutput = out[numSamples - 1];
    }

    /** followSteadily of two outputs side by side, in two lanes. */
    static void followSteadily (const float* raws, LfoOutputStage& first, float* firstOut,
                                LfoOutputStage& second, float* secondOut, int numSamples) noexcept
    {
        if (first.amplitude.isSmoothing() || second.amplitude.isSmoothing() || numSamples <= 0)
        {
            first.followSteadily (raws, firstOut, numSamples);
            second.followSteadily (raws, secondOut, numSamples);
            return;
        }

        const auto amps = FloatLanes::pairOf (first.amplitude.getTargetValue(), second.amplitude.getTargetValue());
        const auto as = DoublePair::of (first.a, second.a), bs = DoublePair::of (first.b, second.b);
        const auto half = FloatLanes::broadcast (0.5f);
        auto smoothed = DoublePair::of (first.y, second.y);
        FloatLanes out;

        for (int i = 0; i < numSamples; ++i)
        {
            smoothed = as * DoublePair::fromLowFloats (amps * FloatLanes::broadcast (raws[i])) + bs * smoothed;
            out = smoothed.toFloats() * half + half;
            firstOut[i] = out.lane0();
            secondOut[i] = out.lane1();
        }

        first.y = smoothed.left();
        second.y = smoothed.right();
        first.heldOutput = out.lane0();
        second.heldOutput = out.lane1();
    }

    double a = 0.0, b = 0.0, y = 0.0;
    juce::SmoothedValue<float> amplitude { 1.0f };
    float heldOutput = 0.0f;
    int lastSign = -1;
    float held = 0.0f;
    juce::Random random;
    juce::dsp::FirstOrderTPTFilter<double> randomFilter;

private:
    double sampleRate = 44100.0;
    unsigned int cutoffChangesSeen = 0;
};
