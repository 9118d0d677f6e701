#pragma once

#include "trellis/audio/LinearRamp.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** A random two-level oscillator read from a table: one cycle holds a level for its
    first half and another for its second, both drawn anew at every cycle, and the
    output passes a 100 Hz one-pole low-pass and is scaled into 0 .. amount.
*/
class WavetableLfo
{
public:
    static constexpr int tableSize = 1024;

    WavetableLfo();

    void prepareWavetableLfo (double newSampleRate) noexcept;

    /** Ignores the current rate; rates below 0.01 Hz become 0.01 Hz. */
    void setWavetableRate (float hz) noexcept;
    void setWavetableRateDirect (float hz) noexcept;

    float nextWavetableValue() noexcept
    {
        value = nextLevel() * amount.next();
        return value;
    }

    /** The next value for an amount ramp that has settled (the ramp is not advanced). */
    float nextWavetableValueAtSettledAmount() noexcept
    {
        value = nextLevel() * amount.target;
        return value;
    }

private:
    // The smoothed two-level wave, mapped to 0 .. 1.
    float nextLevel() noexcept
    {
        if (position >= tableLength)
        {
            // the same as subtracting one cycle, except at sample rates below the rate, where
            // a sample spans more than a cycle and one subtraction left the read past the table
            position = std::fmod (position, tableLength);
            fillRandomLevels();
        }

        const auto index = (int) position; // the floor: position never goes below 0
        position += increment;

        y = b * y + a * (double) table[(size_t) index];
        return ((float) y + 1.0f) * 0.5f;
    }

public:
    float getRate() const noexcept { return rate; }
    float getIncrement() const noexcept { return increment; }
    float getPosition() const noexcept { return position; }
    float getLevel (int index) const noexcept { return table[(size_t) index]; }

    /** Restarts the level sequence from a seed and draws the present cycle's levels anew. */
    void reseed (juce::int64 seed) noexcept
    {
        random.setSeed (seed);
        fillRandomLevels();
    }

    trellis::LinearRamp amount;

private:
    void fillRandomLevels() noexcept;
    void updateIncrement() noexcept { increment = (float) ((double) (rate * tableLength) / sampleRate); }

    float tableLength = (float) tableSize;
    double a = 0.0, b = 0.0, y = 0.0, normalisedCutoff = 0.45;
    float position = 0.0f;
    float value = 0.0f;
    float rate = 1.0f;
    float increment = 0.0f;
    double sampleRate = 44100.0;
    std::array<float, tableSize + 1> table {};
    juce::Random random;
};
