#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

namespace trellis
{

/** Value in range units, normalised value, maximum length -> text. */
using ValueToTextFunction = std::function<juce::String (float value, float normalisedValue, int maximumLength)>;

/** Text -> value in range units. */
using TextToValueFunction = std::function<float (const juce::String& text)>;

/** Receives (name cut to 50 characters, normalised value) on every set of a parameter. */
using ValueChangedCallback = std::function<void (const juce::String& name, float normalisedValue)>;

/** A normalised value from a host with its non-finite values replaced: an infinity reads as
    the nearest end of 0..1 and NaN as 0, so that neither reaches a parameter's value, its
    ramps or its texts. Finite values pass unchanged. */
inline float finiteNormalised (float normalisedValue) noexcept
{
    if (std::isnan (normalisedValue))
        return 0.0f;

    if (std::isinf (normalisedValue))
        return normalisedValue > 0.0f ? 1.0f : 0.0f;

    return normalisedValue;
}

/** A parameter's ID is its display name with the blanks removed. */
inline juce::ParameterID makeParameterID (const juce::ParameterID& named)
{
    return { named.getParamID().removeCharacters (" "), named.getVersionHint() };
}

} // namespace trellis
