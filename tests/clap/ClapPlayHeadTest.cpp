/*
 * Checks how ClapPlayHead turns a CLAP transport event into a JUCE position. The helper fills the
 * same values whatever the flags, and each test picks the flags, so a value can sit in the event
 * without being declared. A test passes the event and a sample rate to setTransport and then reads
 * the outcome with getPosition. The cases are no transport, a fully flagged one, one without
 * flags, and one whose seconds must come from beats and tempo.
 */
#include "plugin/clap/ClapPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
clap_event_transport_t transportWith (uint32_t flags)
{
    clap_event_transport_t transport {};
    transport.header.size = sizeof (transport);
    transport.header.type = CLAP_EVENT_TRANSPORT;
    transport.flags = flags;
    transport.tempo = 90.0;
    // Song times are fixed-point integers in CLAP, hence the factor and the rounding. 2.5, 6, 4, 8
    // and 16 all convert without loss, so the tests can compare doubles for equality.
    transport.song_pos_seconds = (clap_sectime) std::llround (2.5 * (double) CLAP_SECTIME_FACTOR);
    transport.song_pos_beats = (clap_beattime) std::llround (6.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_start = (clap_beattime) std::llround (4.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_number = 1;
    transport.loop_start_beats = (clap_beattime) std::llround (8.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.loop_end_beats = (clap_beattime) std::llround (16.0 * (double) CLAP_BEATTIME_FACTOR);
    transport.tsig_num = 3;
    transport.tsig_denom = 8;
    return transport;
}

TEST (ClapPlayHead, GivesNoPositionWithoutATransport)
{
    ClapPlayHead playHead;
    EXPECT_FALSE (playHead.getPosition().hasValue());

    const auto transport = transportWith (CLAP_TRANSPORT_HAS_TEMPO);
    playHead.setTransport (&transport, 48000.0);
    EXPECT_TRUE (playHead.getPosition().hasValue());

    // A null transport must also drop the position left by the call before it.
    playHead.setTransport (nullptr, 48000.0);
    EXPECT_FALSE (playHead.getPosition().hasValue());
}

TEST (ClapPlayHead, ReportsTempoPlayingAndTimeOfAFullTransport)
{
    const auto transport = transportWith (CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                                          | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                                          | CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE);
    ClapPlayHead playHead;
    playHead.setTransport (&transport, 48000.0);
    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());

    EXPECT_EQ (position->getBpm(), juce::makeOptional (90.0));
    EXPECT_EQ (position->getTimeInSeconds(), juce::makeOptional (2.5));
    // 2.5 s at 48000 Hz gives 120000 samples.
    EXPECT_EQ (position->getTimeInSamples(), juce::makeOptional<juce::int64> (120000));
    EXPECT_EQ (position->getPpqPosition(), juce::makeOptional (6.0));
    EXPECT_EQ (position->getPpqPositionOfLastBarStart(), juce::makeOptional (4.0));
    EXPECT_EQ (position->getBarCount(), juce::makeOptional<juce::int64> (1));
    EXPECT_EQ (position->getTimeSignature(), juce::makeOptional (juce::AudioPlayHead::TimeSignature { 3, 8 }));
    EXPECT_EQ (position->getLoopPoints(), juce::makeOptional (juce::AudioPlayHead::LoopPoints { 8.0, 16.0 }));
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_TRUE (position->getIsLooping());
    EXPECT_FALSE (position->getIsRecording());
}

TEST (ClapPlayHead, LeavesOutWhatTheHostDoesNotGive)
{
    // The fields still hold 90 bpm, 2.5 s and 6 beats here, so an empty result shows that the flag
    // decides, not a zero field.
    const auto transport = transportWith (0);
    ClapPlayHead playHead;
    playHead.setTransport (&transport, 44100.0);
    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());

    EXPECT_FALSE (position->getBpm().hasValue());
    EXPECT_FALSE (position->getTimeInSeconds().hasValue());
    EXPECT_FALSE (position->getPpqPosition().hasValue());
    EXPECT_FALSE (position->getTimeSignature().hasValue());
    EXPECT_FALSE (position->getIsPlaying());
}

TEST (ClapPlayHead, DerivesSecondsFromBeatsAndTempoWhenTheHostKeepsOnlyBeats)
{
    // The seconds flag is missing while song_pos_seconds still says 2.5. Reading that field by
    // mistake would give 2.5 and not 4.
    const auto transport = transportWith (CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE);
    ClapPlayHead playHead;
    playHead.setTransport (&transport, 44100.0);
    const auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());

    // 6 beats at 90 bpm
    EXPECT_EQ (position->getTimeInSeconds(), juce::makeOptional (4.0));
    // 6 beats * 60 / 90 gives 4 s, and 4 s at 44100 Hz gives 176400 samples.
    EXPECT_EQ (position->getTimeInSamples(), juce::makeOptional<juce::int64> (176400));
}
} // namespace
