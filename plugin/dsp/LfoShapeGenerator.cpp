/*
 * Generates unsmoothed wave values one sample at a time from a phase accumulator. Each call first
 * moves the frequency glide on, then takes the shape at the present phase, then advances and wraps
 * the phase. The two random modes share lastSign to notice when the phase crosses between the two
 * parts of the cycle, and the random-smooth mode also rewrites the phase itself.
 */
#include "plugin/dsp/LfoShapeGenerator.h"

#include "plugin/dsp/LfoShapes.h"
#include "plugin/dsp/LfoWave.h"

namespace
{
using enum LfoWave::Index;
using namespace LfoShapes;
} // namespace

LfoShapeGenerator::LfoShapeGenerator()
{
    randomFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomFilter.prepare ({ sampleRate, 1, 1 });
    random.setSeedRandomly();

    frequencyRamp.sampleRate = sampleRate;
    frequencyRamp.current = frequencyRamp.target = 0.01f;
    frequencyRamp.steps = (int) std::floor (sampleRate * 0.05);
    frequencyRamp.countdown = -1;

    setShapeFrequency (1.0);
}

void LfoShapeGenerator::prepareShapeGenerator (double newSampleRate)
{
    sampleRate = newSampleRate;
    randomFilter.prepare ({ sampleRate, 1, 1 });
    phaseIncrement = (double) frequencyRamp.next() * twoPi / sampleRate;
    resetLfoPhase (0.0);
}

void LfoShapeGenerator::setShapeFrequency (double hz)
{
    if (hz == frequency)
        return;

    frequency = hz;
    frequencyRamp.setTarget ((float) hz);

    // 1 Hz gives a cutoff of 2 Hz. At 0 Hz the quotient is infinite, and the upper limit brings it
    // to just under half the sample rate, the highest the filter can take.
    const auto cutoff = 1.0 / (0.5 * hz);
    randomFilter.setCutoffFrequency (cutoff < 0.0001 ? 0.0001 : juce::jmin (cutoff, 0.4999 * sampleRate));
}

void LfoShapeGenerator::setShapeRampTime (double seconds) noexcept
{
    frequencyRamp.sampleRate = sampleRate;
    frequencyRamp.steps = (int) std::floor (sampleRate * seconds);
    frequencyRamp.reset();
}

// Takes off a single turn and turns negatives into 0: 3 pi becomes pi, but 5 pi becomes 3 pi,
// still out of range, so callers should stay below 4 pi.
double LfoShapeGenerator::wrappedOnce (double radians) noexcept
{
    if (radians >= twoPi)
        radians -= twoPi;

    return radians < 0.0 ? 0.0 : radians;
}

void LfoShapeGenerator::resetLfoPhase (double radians) noexcept
{
    amplitude.reset ((int) std::floor (0.05 * sampleRate));
    phase = wrappedOnce (radians);
}

void LfoShapeGenerator::setShapePhase (double radians) noexcept
{
    phase = wrappedOnce (radians);
}

float LfoShapeGenerator::subShapeValue() const noexcept
{
    // The draw is 0 to 7, so 2 and 7 both land on the sine, which comes up twice as often as any
    // other sub-shape.
    switch (randomSubShape)
    {
        case 0:  return rampUpAt (phase);
        case 1:  return rampDownAt (phase);
        case 3:  return sineUpAt (phase);
        case 4:  return sineDownAt (phase);
        case 5:  return expUpAt (phase);
        case 6:  return expDownAt (phase);
        default: return sineAt (phase);
    }
}

float LfoShapeGenerator::shapeValue() noexcept
{
    const auto positiveHalf = isPositiveHalf (phase, width);

    switch (waveIndex)
    {
        case sine:      return sineAt (phase);
        case triangle:  return triangleAt (phase);
        case rampUp:    return rampUpAt (phase);
        case rampDown:  return rampDownAt (phase);
        case square:    return positiveHalf ? 1.0f : -1.0f;
        case sineUp:    return sineUpAt (phase);
        case sineDown:  return sineDownAt (phase);
        case expUp:     return expUpAt (phase);
        case expDown:   return expDownAt (phase);
        case sampleAndHold:
        {
            const auto sign = positiveHalf ? 1 : -1;

            if ((float) lastSign != (float) sign)
            {
                lastSign = sign;
                const auto previous = held;
                // Maps a draw from 0 .. 1 to -1 .. 1, so 0.75 gives 0.5.
                held = (random.nextFloat() - 0.5f) * 2.0f;

                // a step is always visible: an identical draw is replaced once
                if (held == previous)
                    held = (random.nextFloat() - 0.5f) * 2.0f;
            }

            return held;
        }
        case randomSmooth:
        {
            const auto sign = positiveHalf ? 1 : -1;

            if ((float) lastSign != (float) sign)
            {
                lastSign = sign;
                randomSubShape = random.nextInt (8);
                // The factor 0.99 keeps the new phase inside the cycle. lastSign still describes
                // the phase before the jump, so landing in the other part of the cycle triggers
                // another jump on the next sample.
                phase = (double) random.nextFloat() * 0.99 * twoPi;
            }

            return (float) randomFilter.processSample (0, (double) subShapeValue());
        }
        default:        return 0.0f;
    }
}

float LfoShapeGenerator::nextShapeValue() noexcept
{
    if (frequencyRamp.countdown > 0)
        phaseIncrement = (double) frequencyRamp.next() * twoPi / sampleRate;

    // Must run before the increment is added, as random smooth may have replaced the phase.
    const auto raw = shapeValue();

    phase += phaseIncrement;

    while (phase >= twoPi)
        phase -= twoPi;

    return raw;
}

float LfoShapeGenerator::nextScaledShapeValue() noexcept
{
    // Moves the amplitude ramp one step; nextShapeValue alone leaves it standing.
    const auto amp = amplitude.getNextValue();
    return amp * nextShapeValue();
}
