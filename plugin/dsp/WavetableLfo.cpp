/*
 * Sets the oscillator's rate, smoothing and random levels, and serves the four-lane version when a
 * lane reaches the table's end. The increment depends on both rate and sampleRate, so each setter
 * recomputes it.
 */
#include "plugin/dsp/WavetableLfo.h"

WavetableLfo::WavetableLfo()
    : random (juce::Time::currentTimeMillis())
{
    b = std::exp (-juce::MathConstants<double>::twoPi * normalisedCutoff);
    a = 1.0 - b;
    amount.setTarget (1.0f);
    fillRandomLevels();
    rate = 1.0f;
    updateIncrement();
}

void WavetableLfo::prepareWavetableLfo (double newSampleRate) noexcept
{
    // Must precede updateIncrement(), which divides by it: 1 Hz at 44100 Hz steps about 0.0232
    // entries per sample.
    sampleRate = newSampleRate;
    updateIncrement();

    amount.setSampleRateAndLength (sampleRate, 0.01);
    amount.reset();

    normalisedCutoff = 100.0 / sampleRate;
    b = std::exp (-juce::MathConstants<double>::twoPi * normalisedCutoff);
    a = 1.0 - b;
}

void WavetableLfo::setWavetableRate (float hz) noexcept
{
    if (hz == rate)
        return;

    rate = juce::jmax (hz, 0.01f);
    updateIncrement();
}

void WavetableLfo::setWavetableRateDirect (float hz) noexcept
{
    rate = hz;
    updateIncrement();
}

void WavetableLfo::fillRandomLevels() noexcept
{
    // Maps 0 .. 1 to -1 .. 1; the order of the two draws decides what a seed yields.
    firstLevel = 2.0f * random.nextFloat() - 1.0f;
    secondLevel = 2.0f * random.nextFloat() - 1.0f;
}

//==============================================================================
WavetableLfo::Lanes::Cycle WavetableLfo::Lanes::startNextCycles (std::array<WavetableLfo*, 4> units, FloatLanes position) noexcept
{
    alignas (16) float positions[4];
    position.store (positions);

    for (size_t k = 0; k < 4; ++k)
    {
        auto& unit = *units[k];
        // Every unit gets its lane's position, but only those past the end draw, so the others
        // keep their levels and random sequence.
        unit.position = positions[k];

        if (unit.position >= unit.tableLength)
            unit.startNextCycle();
    }

    auto gather = [&units] (float WavetableLfo::*field)
    {
        return FloatLanes::of (units[0]->*field, units[1]->*field, units[2]->*field, units[3]->*field);
    };

    return { gather (&WavetableLfo::position), gather (&WavetableLfo::firstLevel), gather (&WavetableLfo::secondLevel) };
}
