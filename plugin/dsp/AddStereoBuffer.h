#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Adds the first two channels of source into those of destination over numSamples;
    a single-channel destination only receives channel 0. Both buffers count as not clear
    afterwards.
*/
void addStereoBuffer (juce::AudioBuffer<float>& destination, juce::AudioBuffer<float>& source, int numSamples) noexcept;
