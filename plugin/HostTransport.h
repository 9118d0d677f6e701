#pragma once

#include "plugin/PlinthVantaEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads the host's transport for the audio path at the start of every block. */
struct HostTransport
{
    /** Fills position from the play head, when there is one; the framework's record keeps
        its last values when the host gives no position. A tempo of 0 or below reads as
        120 bpm. */
    static PlinthVantaEngine::Transport read (juce::AudioPlayHead* playHead,
                                              juce::AudioPlayHead::CurrentPositionInfo& position) noexcept;
};
