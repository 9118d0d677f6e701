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
    const auto first = 2.0f * random.nextFloat() - 1.0f;
    const auto second = 2.0f * random.nextFloat() - 1.0f;

    std::fill (table.begin(), table.begin() + tableSize / 2, first);
    std::fill (table.begin() + tableSize / 2, table.end(), second);
}
