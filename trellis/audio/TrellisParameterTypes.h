#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace trellis
{

/** Value in range units, normalised value, maximum length -> text. */
using ValueToTextFunction = std::function<juce::String (float value, float normalisedValue, int maximumLength)>;

/** Text -> value in range units. */
using TextToValueFunction = std::function<float (const juce::String& text)>;

/** Receives (name cut to 50 characters, normalised value) on every set of a parameter. */
using ValueChangedCallback = std::function<void (const juce::String& name, float normalisedValue)>;

/** A parameter's ID is its display name with the blanks removed. */
inline juce::ParameterID makeParameterID (const juce::ParameterID& named)
{
    return { named.getParamID().removeCharacters (" "), named.getVersionHint() };
}

} // namespace trellis
