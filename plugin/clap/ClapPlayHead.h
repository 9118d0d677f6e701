#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "clap/events.h"

/** The host's CLAP transport, seen by the processor as the framework's play head.

    The audio thread hands it the block's transport before each processed block; the
    processor then reads the position from inside that block, on the same thread.
*/
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    /** Takes the transport of the coming block; null when the host gives none. */
    void setTransport (const clap_event_transport_t* transport, double sampleRate) noexcept;

    /** No position when the host gave no transport for this block. */
    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t transport {};
    double sampleRate = 44100.0;
    bool hasTransport = false;
};
