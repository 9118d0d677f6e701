#pragma once

#include "plugin/dsp/FloatLanes.h"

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

    /** The bits of the next draw, from which nextFloat makes its value. */
    std::uint32_t nextBits() noexcept { return static_cast<std::uint32_t> (nextInt()); }

    /** nextFloat's values of four draws' bits, in four lanes. */
    static FloatLanes floatsFromBits (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) noexcept
    {
        const auto bits = _mm_setr_epi32 ((int) a, (int) b, (int) c, (int) d);

        // the upper and lower 16 bits convert exactly, and their sum rounds once, as the
        // conversion of the whole unsigned value does; the scale by 2^-32 is exact
        const auto upper = _mm_cvtepi32_ps (_mm_srli_epi32 (bits, 16));
        const auto lower = _mm_cvtepi32_ps (_mm_and_si128 (bits, _mm_set1_epi32 (0xffff)));
        const auto value = (FloatLanes (upper) * FloatLanes::broadcast (65536.0f) + FloatLanes (lower))
                         * FloatLanes::broadcast (1.0f / 4294967296.0f);
        const auto one = FloatLanes::broadcast (1.0f);
        return FloatLanes::select (value == one, one - FloatLanes::broadcast (std::numeric_limits<float>::epsilon()), value);
    }

private:
    juce::int64 seed = 0;
};
