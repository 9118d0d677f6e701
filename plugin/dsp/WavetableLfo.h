#pragma once

#include "plugin/dsp/DoubleLanes.h"
#include "trellis/audio/LinearRamp.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** A random two-level oscillator read from a table: one cycle holds a level for its
    first half and another for its second, both drawn anew at every cycle, and the
    output passes a 100 Hz one-pole low-pass and is scaled into 0 .. amount.

    The table of 1025 entries holds nothing but the two levels (entries 0 to 511 the first,
    512 to 1024 the second), so the unit keeps the two levels and reads the table by halves.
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

    float getRate() const noexcept { return rate; }
    float getIncrement() const noexcept { return increment; }
    float getPosition() const noexcept { return position; }
    float getLevel (int index) const noexcept { return index < tableSize / 2 ? firstLevel : secondLevel; }

    /** Restarts the level sequence from a seed and draws the present cycle's levels anew. */
    void reseed (juce::int64 seed) noexcept
    {
        random.setSeed (seed);
        fillRandomLevels();
    }

    trellis::LinearRamp amount;

    /** Four units stepped side by side while their amount ramps have settled (a settled ramp
        gives its target): each lane does what nextWavetableValue does for its unit. Takes
        the units' state on construction; store() writes it back. */
    class Lanes
    {
    public:
        explicit Lanes (const std::array<WavetableLfo*, 4>& unitsToStep) noexcept
            : units (unitsToStep),
              position (gather (&WavetableLfo::position)),
              increment (gather (&WavetableLfo::increment)),
              firstLevel (gather (&WavetableLfo::firstLevel)),
              secondLevel (gather (&WavetableLfo::secondLevel)),
              tableLength (gather (&WavetableLfo::tableLength)),
              amount (FloatLanes::of (units[0]->amount.target, units[1]->amount.target, units[2]->amount.target, units[3]->amount.target)),
              value (gather (&WavetableLfo::value)),
              a (gatherWide (&WavetableLfo::a)),
              b (gatherWide (&WavetableLfo::b)),
              y (gatherWide (&WavetableLfo::y))
        {
        }

        FloatLanes nextAtSettledAmount() noexcept
        {
            if ((position >= tableLength).any())
            {
                const auto next = startNextCycles (units, position);
                position = next.position;
                firstLevel = next.firstLevel;
                secondLevel = next.secondLevel;
            }

            // the table's first half holds the first level: the index, position's whole
            // part, is below 512 exactly where position is
            const auto level = FloatLanes::select (position < halfTable, firstLevel, secondLevel);
            position = position + increment;

            y = b * y + a * DoubleLanes::from (level);
            value = (y.toFloats() + FloatLanes::broadcast (1.0f)) * FloatLanes::broadcast (0.5f) * amount;
            return value;
        }

        void store() const noexcept
        {
            alignas (16) float positions[4], values[4];
            position.store (positions);
            value.store (values);
            const double ys[4] = { y.low.left(), y.low.right(), y.high.left(), y.high.right() };

            for (size_t k = 0; k < 4; ++k)
            {
                units[k]->position = positions[k];
                units[k]->value = values[k];
                units[k]->y = ys[k];
            }
        }

    private:
        struct Cycle
        {
            FloatLanes position, firstLevel, secondLevel;
        };

        // Once per cycle of a lane: the unit itself wraps its position and draws its levels.
        // Takes and gives values, so that the lanes can stay in registers around it.
        static Cycle startNextCycles (std::array<WavetableLfo*, 4> units, FloatLanes position) noexcept;

        FloatLanes gather (float WavetableLfo::*field) const noexcept
        {
            return FloatLanes::of (units[0]->*field, units[1]->*field, units[2]->*field, units[3]->*field);
        }

        DoubleLanes gatherWide (double WavetableLfo::*field) const noexcept
        {
            return DoubleLanes::of (units[0]->*field, units[1]->*field, units[2]->*field, units[3]->*field);
        }

        std::array<WavetableLfo*, 4> units;
        FloatLanes position, increment, firstLevel, secondLevel, tableLength, amount, value;
        FloatLanes halfTable { FloatLanes::broadcast ((float) (tableSize / 2)) };
        DoubleLanes a, b, y;
    };

private:
    // The smoothed two-level wave, mapped to 0 .. 1.
    float nextLevel() noexcept
    {
        if (position >= tableLength)
            startNextCycle();

        const auto index = (int) position; // the floor: position never goes below 0
        position += increment;

        y = b * y + a * (double) getLevel (index);
        return ((float) y + 1.0f) * 0.5f;
    }

    // The same as subtracting one cycle, except at sample rates below the rate, where a
    // sample spans more than a cycle and one subtraction left the read past the table.
    void startNextCycle() noexcept
    {
        position = std::fmod (position, tableLength);
        fillRandomLevels();
    }

    void fillRandomLevels() noexcept;
    void updateIncrement() noexcept { increment = (float) ((double) (rate * tableLength) / sampleRate); }

    float tableLength = (float) tableSize;
    double a = 0.0, b = 0.0, y = 0.0, normalisedCutoff = 0.45;
    float position = 0.0f;
    float value = 0.0f;
    float rate = 1.0f;
    float increment = 0.0f;
    double sampleRate = 44100.0;
    float firstLevel = 0.0f, secondLevel = 0.0f;
    juce::Random random;
};
