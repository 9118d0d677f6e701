/*
 * Keeps a copy of the host's transport and translates it into the framework's position info at
 * each getPosition call. setTransport has to come first; after a null transport, getPosition
 * returns nothing. Tempo, time signature and beat positions are filled in only when the
 * transport's flags declare them.
 */
#include "plugin/clap/ClapPlayHead.h"

#include <cmath>

namespace
{
double beatsOf (clap_beattime time) noexcept
{
    // CLAP sends times as fixed-point integers; dividing by the factor gives beats, fractions
    // included.
    return (double) time / (double) CLAP_BEATTIME_FACTOR;
}

double secondsOf (clap_sectime time) noexcept
{
    return (double) time / (double) CLAP_SECTIME_FACTOR;
}
} // namespace

void ClapPlayHead::setTransport (const clap_event_transport_t* newTransport, double newSampleRate) noexcept
{
    hasTransport = newTransport != nullptr;

    // The event is copied, so the host's pointer need not stay valid after this call.
    if (hasTransport)
        transport = *newTransport;

    // A rate of zero or less leaves the previous one in place.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    PositionInfo info;
    const auto flags = transport.flags;
    // Requiring a tempo above zero also protects the division by tempo below.
    const auto hasTempo = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && transport.tempo > 0.0;

    if (hasTempo)
        info.setBpm (transport.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (TimeSignature { (int) transport.tsig_num, (int) transport.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (beatsOf (transport.song_pos_beats));
        info.setPpqPositionOfLastBarStart (beatsOf (transport.bar_start));
        info.setBarCount (transport.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { beatsOf (transport.loop_start_beats), beatsOf (transport.loop_end_beats) });
    }

    // Synced phases follow the time in seconds; a host that keeps only a beat timeline
    // still gives it through the tempo.
    juce::Optional<double> seconds;

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
        seconds = secondsOf (transport.song_pos_seconds);
    else if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0 && hasTempo)
        seconds = beatsOf (transport.song_pos_beats) * 60.0 / transport.tempo;

    // Eight beats at 120 bpm give 8 * 60 / 120 = 4 seconds, which is sample 192000 at 48 kHz. With
    // neither timeline usable, both time fields stay unset.
    if (seconds.hasValue())
    {
        info.setTimeInSeconds (*seconds);
        info.setTimeInSamples ((juce::int64) std::llround (*seconds * sampleRate));
    }

    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    return info;
}
