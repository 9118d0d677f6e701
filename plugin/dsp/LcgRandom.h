#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The framework's random generator (48-bit linear congruential, the same sequence for the
    same seed) with its draws inline, for units that draw on every sample.
*/
class LcgRandom
{
public:
    /** Seeded from time counters and the framework's process-wide generator. */
    LcgRandom()
    {
        juce::Random source;
        source.setSeedRandomly();
        seed = source.getSeed();
    }

    void setSeed (juce::int64 newSeed) noexcept { seed = newSeed; }
    juce::int64 getSeed() const noexcept { return seed; }

    int nextInt() noexcept
    {
        seed = (juce::int64) ((((std::uint64_t) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        return (int) (seed >> 16);
    }

    int nextInt (int maxValue) noexcept
    {
        return (int) ((((unsigned int) nextInt()) * (std::uint64_t) maxValue) >> 32);
    }

    float nextFloat() noexcept
    {
        const auto result = static_cast<float> (static_cast<std::uint32_t> (nextInt())) / 4294967296.0f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    juce::int64 seed = 0;
};
