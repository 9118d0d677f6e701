#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The wave shapes that both oscillator classes compute alike, at a phase in [0, 2 pi).
    Each step keeps the precision that makes the two classes and every build agree. */
namespace LfoShapes
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

inline float sineAt (double phase) noexcept { return (float) std::sin (phase); }

inline float triangleAt (double phase) noexcept
{
    auto c = phase + pi * 0.5;

    if (c >= twoPi)
        c -= twoPi;

    const auto t = 2.0f * (float) (c / pi);
    return c < pi ? t - 1.0f : 3.0f - t;
}

inline float rampUpAt (double phase) noexcept { return (float) (phase / pi) - 1.0f; }
inline float rampDownAt (double phase) noexcept { return (float) (-phase / pi) + 1.0f; }

/** True on the first part of the cycle, whose share is the pulse width. */
inline bool isPositiveHalf (double phase, float width) noexcept { return phase < (double) width * twoPi; }

inline float squareAt (double phase, float width) noexcept { return isPositiveHalf (phase, width) ? 1.0f : -1.0f; }
inline float sineUpAt (double phase) noexcept { return (float) std::cos (phase * 0.5 + (double) juce::MathConstants<float>::pi); }
inline float sineDownAt (double phase) noexcept { return (float) std::cos (phase * 0.5); }
inline float expUpAt (double phase) noexcept { return (float) ((1.0 - std::pow (phase + 1.0, -phase)) * 2.0 - 1.0); }
inline float expDownAt (double phase) noexcept { return (float) (2.0 * std::pow (phase + 1.0, -phase) - 1.0); }
} // namespace LfoShapes
