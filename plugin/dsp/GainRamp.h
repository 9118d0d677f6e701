#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A linear gain fade applied to whole buffers, one gain value per sample frame.

    A fade-in raises the gain by step per sample and leaves samples untouched from a gain
    of 1 on; a fade-out lowers it by step per sample and never multiplies by less than
    floor.
*/
struct GainRamp
{
    float step = 0.01f;
    float gain = 1.0f;
    float floor = 0.0f;
    int fadingOut = 0;

    bool isFadingOut() const noexcept { return fadingOut != 0; }

    /** A fade-in has ended once its gain reaches 1, a fade-out once it reaches floor. */
    bool hasEnded() const noexcept { return isFadingOut() ? gain <= floor : gain >= 1.0f; }

    void applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};
