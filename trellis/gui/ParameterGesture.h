#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace trellis
{

/** Writes a normalised value as one complete edit a person made: inside a change gesture of
    its own, through the host-notifying path, so the host records it as a single undo step
    and automation write. Message thread. */
inline void setValueInGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

} // namespace trellis
