/*
 * Turns the host's position record into the three values the engine needs, refreshing the record
 * first if a play head exists.
 */
#include "plugin/HostTransport.h"

PlinthVantaEngine::Transport HostTransport::read (juce::AudioPlayHead* playHead,
                                                  juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (playHead != nullptr)
        playHead->getCurrentPosition (position);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    PlinthVantaEngine::Transport transport;
    // The engine divides by the tempo, so zero must not reach it.
    transport.bpm = position.bpm > 0.0 ? position.bpm : 120.0;
    transport.timeInSeconds = position.timeInSeconds;
    transport.playing = position.isPlaying;
    return transport;
}
