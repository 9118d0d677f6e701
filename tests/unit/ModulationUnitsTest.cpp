/*
 * Checks small audio building blocks: a bypass crossfade, dry and wet mixing, buffer adding, a
 * wavetable oscillator, drifting gains, delay lines and a random generator. Several tests run
 * twins: one object takes whole blocks, while a copy, a hand-written formula or the framework's
 * own class works sample by sample, and the results must match exactly. Twins stay comparable only
 * while both see the same inputs and make the same random draws in the same order, so seeding,
 * preparing and copying come before the first sample. Other tests plant or read the units' fields
 * directly, which ties them to that state as well as to the sound.
 */
#include "plugin/dsp/AddStereoBuffer.h"
#include "plugin/dsp/DriftStage.h"
#include "plugin/dsp/DryDelayLine.h"
#include "plugin/dsp/LcgRandom.h"
#include "plugin/dsp/MixWithDry.h"
#include "plugin/dsp/ModulatedDelay.h"
#include "plugin/dsp/PairDelayLine.h"
#include "plugin/dsp/SoftBypass.h"
#include "plugin/dsp/WavetableLfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace
{
juce::AudioBuffer<float> filledBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    // A new juce::AudioBuffer of this kind doesn't zero its samples, so each channel is written in
    // full before the buffer is handed out.
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

    return buffer;
}

// A test signal without repeats, so that a delay shows as an exact shift.
float signalAt (int i) { return (float) ((i * 7919) % 1000) / 1000.0f - 0.5f; }

// Floats compared by their bits: a block method must give the per-sample method's values
// exactly, down to the sign of a zero.
std::uint32_t bitsOf (float x) { return std::bit_cast<std::uint32_t> (x); }
} // namespace

//==============================================================================
TEST (SoftBypassTest, PreparedRampsSitAtTheirEnds)
{
    // The four ramps form two pairs: wetOut with dryIn for engaging, wetIn with dryOut for
    // releasing. Prepared, a fade-in rests at 1 and a fade-out at 0, so each counts as ended and
    // no crossfade runs until the first switch.
    SoftBypass bypass;
    bypass.prepareSoftBypass (44100.0, 20.0);

    // 20 ms at 44100 Hz is 882 samples, and the gain moves by one 882nd per sample.
    EXPECT_EQ (bypass.wetIn.step, 1.0f / 882.0f);
    EXPECT_EQ (bypass.wetIn.gain, 1.0f);
    EXPECT_EQ (bypass.dryIn.gain, 1.0f);
    EXPECT_EQ (bypass.wetOut.gain, 0.0f);
    EXPECT_EQ (bypass.dryOut.gain, 0.0f);
    EXPECT_TRUE (bypass.wetOut.isFadingOut());
    EXPECT_FALSE (bypass.wetIn.isFadingOut());

    for (auto* ramp : { &bypass.wetIn, &bypass.dryIn, &bypass.wetOut, &bypass.dryOut })
        EXPECT_TRUE (ramp->hasEnded());

    EXPECT_FALSE (bypass.engaged);
    EXPECT_FALSE (bypass.finished);
}

TEST (SoftBypassTest, SwitchingToTheCurrentStateChangesNothing)
{
    SoftBypass bypass;
    bypass.prepareSoftBypass (44100.0, 20.0);
    bypass.switchSoftBypass (true);
    // A gain of 0.25 and a set finished flag are planted by hand as markers. A real change of
    // state would overwrite them, so finding them intact shows that a repeated request returns
    // without touching the ramps. Restarting here would make a running fade jump back to its
    // beginning.
    bypass.wetOut.gain = 0.25f;
    bypass.finished = true;

    bypass.switchSoftBypass (true);

    EXPECT_TRUE (bypass.engaged);
    EXPECT_TRUE (bypass.finished);
    EXPECT_EQ (bypass.wetOut.gain, 0.25f);
}

TEST (SoftBypassTest, CrossfadeTakes882SamplesAndRestartsFromItsStart)
{
    SoftBypass bypass;
    bypass.prepareSoftBypass (44100.0, 20.0);
    bypass.switchSoftBypass (true);

    // The buffer has room for the full fade, but only its first 441 samples are processed, which
    // stops the ramp halfway.
    auto wet = filledBuffer (2, 882, 1.0f);
    bypass.wetOut.applyGainRamp (wet, 441);

    EXPECT_EQ (wet.getSample (0, 0), 1.0f);
    // The gain is applied before it is stepped: sample 0 is multiplied by 1 and sample 440 by 1 -
    // 440/882, about 0.501. The tolerance is for the rounding that adds up when a float gain moves
    // in small steps.
    EXPECT_NEAR (wet.getSample (1, 440), 1.0f - 440.0f / 882.0f, 1.0e-5f);
    EXPECT_FALSE (bypass.wetOut.hasEnded());

    // released halfway: the wet signal fades in from silence, the dry one out from full
    bypass.switchSoftBypass (false);
    // A switch puts the new pair of ramps at their starts, whatever the interrupted pair had
    // reached. Here wetOut stood near 0.5, yet wetIn begins at 0.
    EXPECT_EQ (bypass.wetIn.gain, 0.0f);
    EXPECT_EQ (bypass.dryOut.gain, 1.0f);

    auto back = filledBuffer (1, 882, 1.0f);
    // Over exactly 882 samples the last one is multiplied by 881/882, and the step after it brings
    // the gain to about 1. That is why the stored gain is one step ahead of the last sample heard.
    bypass.wetIn.applyGainRamp (back, 882);
    EXPECT_EQ (back.getSample (0, 0), 0.0f);
    EXPECT_NEAR (back.getSample (0, 881), 881.0f / 882.0f, 1.0e-5f);
    EXPECT_NEAR (bypass.wetIn.gain, 1.0f, 1.0e-5f);

    // a fade-out never multiplies by less than its floor
    auto tail = filledBuffer (1, 1000, 1.0f);
    // 1000 samples run 118 past the end of the fade. Without the floor the gain would turn
    // negative there and the tail would come back with its sign inverted.
    bypass.dryOut.applyGainRamp (tail, 1000);
    EXPECT_EQ (tail.getSample (0, 999), 0.0f);
    EXPECT_TRUE (bypass.dryOut.hasEnded());
}

TEST (SoftBypassTest, FadeInLeavesSamplesAloneFromFullGainOn)
{
    // A ramp set up by hand, with a step large enough to trace: the gains are 0, 0.5 and 1, and
    // from then on samples pass unscaled. An input of 2 therefore gives 0, 1, 2, 2. Both channels
    // must show the same values, so the gain may move once per sample and not once per channel.
    GainRamp ramp;
    ramp.step = 0.5f;
    ramp.gain = 0.0f;

    auto buffer = filledBuffer (2, 4, 2.0f);
    ramp.applyGainRamp (buffer, 4);

    const float expected[] = { 0.0f, 1.0f, 2.0f, 2.0f };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), expected[i]);
        EXPECT_EQ (buffer.getSample (1, i), expected[i]);
    }
}

TEST (SoftBypassTest, CrossfadeOverBlocksFinishesOnTheDrySignalOnlyOnceBothFadesEnded)
{
    SoftBypass bypass;
    bypass.prepareSoftBypass (44100.0, 20.0); // 882 samples each way
    bypass.switchSoftBypass (true);

    // blocks of 300: the fades end within the third block, the fourth gives the dry signal
    for (int block = 0; block < 4; ++block)
    {
        // The buffers are filled anew for each block because process writes its result into the
        // wet one.
        auto wet = filledBuffer (2, 300, 1.0f);
        auto dry = filledBuffer (2, 300, 0.5f);
        bypass.process (wet, dry, 300);

        if (block == 0)
        {
            EXPECT_EQ (wet.getSample (0, 0), 1.0f);
            // Sample 299 has a wet gain of about 0.661 and a dry gain of about 0.339. With inputs
            // of 1 and 0.5 the sum is 0.661 + 0.1695, about 0.8305. The two gains add up to 1
            // throughout the crossfade.
            EXPECT_NEAR (wet.getSample (1, 299), (1.0f - 299.0f / 882.0f) + 0.5f * (299.0f / 882.0f), 1.0e-5f);
        }

        // After three blocks 900 samples have passed and the 882-sample fades are over, but the
        // flag is still false at that point. It turns true in the next call, the first one that
        // has nothing left to fade.
        EXPECT_EQ (bypass.finished, block == 3) << "block " << block;

        if (block == 3)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (wet.getSample (1, i), 0.5f) << i;
    }

    // released: back to the processed signal, which then passes untouched
    bypass.switchSoftBypass (false);
    EXPECT_FALSE (bypass.finished);

    for (int block = 0; block < 4; ++block)
    {
        // On the way back the wet buffer has one channel and the dry one two, so process must also
        // cope with a channel count that differs between them.
        auto wet = filledBuffer (1, 300, 0.25f);
        auto dry = filledBuffer (2, 300, 0.5f);
        bypass.process (wet, dry, 300);

        if (block == 0)
            EXPECT_EQ (wet.getSample (0, 0), 0.5f); // the wet fade-in starts from silence
        // By the fourth block the release has run its 882 samples, and the comparison is exact: no
        // trace of the dry 0.5 may remain in the output.
        if (block == 3)
            EXPECT_EQ (wet.getSample (0, 299), 0.25f);
    }
}

TEST (MixWithDryTest, BothChannelsTakeOneRampValuePerSample)
{
    // Two ramps with identical settings: mix is advanced inside the function under test, reference
    // by the test itself. They agree only while both are advanced by the same number of steps.
    trellis::ParameterRamp mix, reference;

    for (auto* ramp : { &mix, &reference })
    {
        ramp->prepare (48000.0);
        ramp->setTarget (0.3f); // a 480-sample glide from the ramp's start
    }

    // Four blocks of 200 make 800 samples. The 480-sample glide ends inside the third block, so
    // moving, ending and resting values are all covered.
    for (int block = 0; block < 4; ++block)
    {
        std::vector<float> left (200), right (200), dryLeft (200), dryRight (200);

        for (size_t i = 0; i < 200; ++i)
        {
            left[i] = signalAt ((int) i + 200 * block);
            right[i] = -left[i] * 0.5f;
            dryLeft[i] = signalAt ((int) i + 333);
            dryRight[i] = 0.125f;
        }

        // Mixing happens in place, so the inputs are copied first to compute the expected values.
        const auto inLeft = left, inRight = right;
        mixWithDry (left.data(), right.data(), dryLeft.data(), dryRight.data(), mix, 200);

        for (size_t i = 0; i < 200; ++i)
        {
            // One value is taken from the reference for both channels. Were the ramp advanced per
            // channel, the right channel would be a step ahead and the next sample would already
            // differ.
            const auto m = reference.next();
            // The expression must keep this form, difference times m plus dry. An equivalent such
            // as wet * m + dry * (1 - m) rounds differently and could fail the exact comparison.
            ASSERT_EQ (left[i], (inLeft[i] - dryLeft[i]) * m + dryLeft[i]) << block << " " << i;
            ASSERT_EQ (right[i], (inRight[i] - dryRight[i]) * m + dryRight[i]) << block << " " << i;
        }
    }

    // one channel: the second is neither read nor written
    std::vector<float> mono (8, 1.0f), dry (8, 0.0f);
    // The ramp has settled at 0.3 by now, so a wet 1 over a dry 0 gives exactly 0.3. Null pointers
    // for the second channel stand for mono.
    mixWithDry (mono.data(), nullptr, dry.data(), nullptr, mix, 8);
    EXPECT_EQ (mono[7], 0.3f);
}

TEST (AddStereoBufferTest, AddsTwoChannelsAndOnlyChannelZeroIntoMono)
{
    auto destination = filledBuffer (3, 8, 1.0f);
    auto source = filledBuffer (2, 8, 0.5f);
    // clear() makes JUCE mark the buffer as cleared, and setSample takes the mark back. That
    // matters because JUCE's own adding functions skip a source that is marked as cleared, which
    // would lose the two samples set here.
    source.clear();
    source.setSample (0, 0, 0.25f);
    source.setSample (1, 7, -0.5f);

    addStereoBuffer (destination, source, 8);

    EXPECT_EQ (destination.getSample (0, 0), 1.25f);
    EXPECT_EQ (destination.getSample (1, 7), 0.5f);
    // The third destination channel has no counterpart in the source and keeps its 1.
    EXPECT_EQ (destination.getSample (2, 7), 1.0f);
    EXPECT_FALSE (source.hasBeenCleared());

    auto mono = filledBuffer (1, 8, 0.0f);
    addStereoBuffer (mono, source, 8);
    EXPECT_EQ (mono.getSample (0, 0), 0.25f);
    // The source's second channel holds -0.5 at this place. A mono result of 0 shows that it is
    // dropped and not folded into channel 0.
    EXPECT_EQ (mono.getSample (0, 7), 0.0f);
}

//==============================================================================
TEST (WavetableLfoTest, RateKeepsItsLowerBoundAndIgnoresRepeats)
{
    WavetableLfo lfo;
    lfo.prepareWavetableLfo (48000.0);
    EXPECT_EQ (lfo.getRate(), 1.0f);
    // The increment is the distance in table entries per sample: rate times 1024 divided by the
    // sample rate, here about 0.0213 at 1 Hz.
    EXPECT_EQ (lfo.getIncrement(), (float) (1024.0 / 48000.0));

    lfo.setWavetableRate (0.001f);
    EXPECT_EQ (lfo.getRate(), 0.01f);

    lfo.setWavetableRate (0.01f);
    EXPECT_EQ (lfo.getRate(), 0.01f);

    // The direct setter skips the lower bound of 0.01 that the ordinary one applies, so 0.001 is
    // stored as given.
    lfo.setWavetableRateDirect (0.001f);
    EXPECT_EQ (lfo.getRate(), 0.001f);
}

TEST (WavetableLfoTest, OutputStaysWithinAmountAndLevelsChangePerCycle)
{
    WavetableLfo lfo;
    lfo.prepareWavetableLfo (44100.0);
    lfo.setWavetableRate (441.0f); // a cycle every 100 samples
    const auto firstLevel = lfo.getLevel (0);

    // Entries 0 and 511 share one level, 512 and 1024 another. The table thus consists of two flat
    // halves, and index 1024 is a valid entry that belongs to the second half.
    EXPECT_EQ (lfo.getLevel (511), firstLevel);
    EXPECT_EQ (lfo.getLevel (1024), lfo.getLevel (512));

    // 1000 samples at 100 per cycle give ten cycles, enough for the levels to be drawn again.
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = lfo.nextWavetableValue();
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }

    EXPECT_NE (lfo.getLevel (0), firstLevel);
}

TEST (WavetableLfoTest, ReadsInsideTheTableWhenACycleIsShorterThanASample)
{
    WavetableLfo lfo;
    lfo.prepareWavetableLfo (4.0);
    // 5 Hz at a sample rate of 4 moves 5 * 1024 / 4 = 1280 entries per sample, more than the whole
    // table. Taking 1024 off once per sample would fall behind by 256 entries each time and the
    // position would run out of the table.
    lfo.setWavetableRate (5.0f); // 1280 table entries per sample

    for (int i = 0; i < 100; ++i)
    {
        const auto v = lfo.nextWavetableValue();
        // The stored position has already moved on, so one increment is taken off to get the place
        // of the read. Entry 1024 is the last one allowed.
        ASSERT_LE (lfo.getPosition() - lfo.getIncrement(), 1024.0f) << "sample " << i;
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }
}

TEST (WavetableLfoTest, UnitsBuiltInTheSameMillisecondDrawTheSameLevels)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // An oscillator that isn't reseeded draws its levels from the clock's millisecond. The
        // time is read before and after both constructions, and only an unchanged reading proves
        // that both objects saw the same one; otherwise the attempt is thrown away.
        const auto before = juce::Time::currentTimeMillis();
        WavetableLfo first, second;

        if (juce::Time::currentTimeMillis() != before)
            continue;

        first.prepareWavetableLfo (44100.0);
        second.prepareWavetableLfo (44100.0);

        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (first.nextWavetableValue(), second.nextWavetableValue());

        return;
    }

    // Without a usable attempt nothing was compared, so the test reports itself as skipped instead
    // of passed.
    GTEST_SKIP() << "the clock never stood still for two constructions";
}

//==============================================================================
TEST (DriftModulatorTest, GainsStayWithinTheirBounds)
{
    DriftStage stage;
    stage.prepareDriftModulator (48000.0);

    auto lowestLeft = 1.0f, lowestRight = 1.0f;

    for (int i = 0; i < 48000 * 4; ++i)
    {
        // An input of 1 in both channels turns the outputs into the gains themselves.
        auto left = 1.0f, right = 1.0f;
        stage.processDriftModulator (left, right);
        ASSERT_LE (left, 1.0f);
        ASSERT_LE (right, 1.0f);

        // The lower bounds, about 0.8908 on the left and 0.9014 on the right, are checked after
        // the first second only. A gain glide set by the preparation lasts less than 0.77 s, so it
        // fits into that time.
        if (i > 48000)
        {
            ASSERT_GE (left, 1.0f - 0.1092f - 1.0e-4f);
            ASSERT_GE (right, 1.0f - 0.0986f - 1.0e-4f);
        }

        // The lowest gains are kept because the bounds alone would also accept a unit that passes
        // its input through unchanged.
        lowestLeft = juce::jmin (lowestLeft, left);
        lowestRight = juce::jmin (lowestRight, right);
    }

    // the wobble is there, and it is small
    EXPECT_LT (lowestLeft, 0.99f);
    EXPECT_LT (lowestRight, 0.99f);
}

TEST (DriftModulatorTest, PreparationDrawsRatesAndGlideLengthsFromItsOwnGenerator)
{
    DriftModulator drift;
    drift.random.setSeed (1234);
    drift.prepareDriftModulator (44100.0);

    // A second generator with the same seed repeats the draws in the order of the preparation:
    // left rate, right rate, left glide length, right glide length. Reordering or adding a draw in
    // the unit shifts every value after it.
    juce::Random replay (1234);
    const auto leftRate = (float) (2 + replay.nextInt (3)) + replay.nextFloat();
    const auto rightRate = (float) (2 + replay.nextInt (3)) + replay.nextFloat();
    // The draw spreads the left glide between 0.5678 and 0.7678 s. A draw of 0.5 gives 0.6678 *
    // 44100 = 29449.98, which is cut down to 29449 steps.
    const auto leftSteps = (int) std::floor (((double) replay.nextFloat() * 0.2 + 0.5678) * 44100.0);
    const auto rightSteps = (int) std::floor (((double) replay.nextFloat() * 0.2 + 0.5) * 44100.0);

    EXPECT_EQ (drift.leftLfo.getRate(), leftRate);
    EXPECT_EQ (drift.rightLfo.getRate(), rightRate);
    EXPECT_EQ (drift.gainLeft.steps, leftSteps);
    EXPECT_EQ (drift.gainRight.steps, rightSteps);
    // 441 steps are 10 ms at 44100 Hz; unlike the gain glides, this length isn't drawn.
    EXPECT_EQ (drift.amount.steps, 441);
    EXPECT_GE (leftRate, 2.0f);
    EXPECT_LT (leftRate, 5.0f);
    EXPECT_EQ (drift.gainLeft.countdown, -1);
    EXPECT_EQ (drift.gainLeft.current, 1.0f);
}

TEST (DriftModulatorTest, GainsOfTwoModulatorsInLanesAreTheirGainsSampleBySample)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        float leftRate, rightRate; // 0 keeps the rates that the preparation drew
        bool prepared;             // unprepared, the amounts still glide from 0.01 to their targets
    };

    const Case cases[] = {
        { "48 kHz", 48000.0, 0.0f, 0.0f, true },
        { "amounts gliding", 44100.0, 0.0f, 0.0f, false },
        { "a new cycle every hundred samples", 44100.0, 441.0f, 300.0f, true },
        { "cycles shorter than a sample", 4.0, 5.0f, 7.5f, true },
        { "glides of no length", 1.0, 0.3f, 0.2f, true }, // steps 0: the gains jump to their targets
        { "384 kHz", 384000.0, 0.0f, 0.0f, true },
    };

    // Single samples, sizes that aren't multiples of four and long blocks alternate, so that
    // glides and table cycles end at varied places within a block. The largest size, 2000, is also
    // the length of the lane buffer below and must not exceed it.
    const int blockSizes[] = { 1, 7, 512, 333, 64, 2000, 3 };

    for (const auto& c : cases)
    {
        DriftModulator first, second;
        // Seeds come before the preparation, which already draws from random. Each generator gets
        // its own seed, so that exchanged lanes or channels show up as different gains.
        first.random.setSeed (11);
        second.random.setSeed (12);
        first.leftLfo.reseed (13);
        first.rightLfo.reseed (14);
        second.leftLfo.reseed (15);
        second.rightLfo.reseed (16);

        if (c.prepared)
        {
            first.prepareDriftModulator (c.sampleRate);
            second.prepareDriftModulator (c.sampleRate);
        }

        if (c.leftRate > 0.0f)
        {
            for (auto* drift : { &first, &second })
            {
                drift->leftLfo.setWavetableRate (c.leftRate);
                drift->rightLfo.setWavetableRate (c.rightRate);
            }
        }

        // The copies are taken after all settings and before the first gain, so they carry the
        // same generators, positions and ramps as the originals.
        auto firstAlone = first, secondAlone = second;
        std::vector<FloatLanes> lanes (2000);
        int sample = 0;

        for (int round = 0; round < 6; ++round)
        {
            for (auto size : blockSizes)
            {
                // One call advances both modulators. Each entry holds four gains in a fixed order:
                // first left, first right, second left, second right.
                DriftModulator::fillGains (first, second, lanes.data(), size);

                for (int i = 0; i < size; ++i, ++sample)
                {
                    float left1, right1, left2, right2;
                    firstAlone.nextGains (left1, right1);
                    secondAlone.nextGains (left2, right2);
                    const auto& g = lanes[(size_t) i];

                    ASSERT_EQ (bitsOf (g.lane0()), bitsOf (left1)) << c.name << ", sample " << sample;
                    ASSERT_EQ (bitsOf (g.lane1()), bitsOf (right1)) << c.name << ", sample " << sample;
                    ASSERT_EQ (bitsOf (g.lane2()), bitsOf (left2)) << c.name << ", sample " << sample;
                    ASSERT_EQ (bitsOf (g.lane3()), bitsOf (right2)) << c.name << ", sample " << sample;
                }
            }
        }

        // and they go on from the same state
        EXPECT_EQ (first.random.getSeed(), firstAlone.random.getSeed()) << c.name;
        EXPECT_EQ (second.random.getSeed(), secondAlone.random.getSeed()) << c.name;
        EXPECT_EQ (first.leftLfo.getPosition(), firstAlone.leftLfo.getPosition()) << c.name;
        EXPECT_EQ (second.rightLfo.getLevel (0), secondAlone.rightLfo.getLevel (0)) << c.name;
        EXPECT_EQ (first.gainRight.countdown, firstAlone.gainRight.countdown) << c.name;
        EXPECT_EQ (bitsOf (second.gainLeft.step), bitsOf (secondAlone.gainLeft.step)) << c.name;
        EXPECT_EQ (bitsOf (first.gainLeft.current), bitsOf (firstAlone.gainLeft.current)) << c.name;
        EXPECT_EQ (bitsOf (second.gainRight.current), bitsOf (secondAlone.gainRight.current)) << c.name;
    }
}

//==============================================================================
TEST (PairDelayLineTest, MirrorsItsFirstEntriesPastTheEnd)
{
    PairDelayLine line;
    line.allocate();
    ASSERT_EQ (line.length, 400);
    // The three extra entries let a read of four neighbours start at index 399 and run straight on
    // to 402 without wrapping.
    ASSERT_EQ (line.buffer.size(), 403u);

    for (int i = 0; i < 403; ++i)
        line.push (DoublePair::of ((double) i, (double) -i));

    // Pushes 0 to 399 fill the line; 400, 401 and 402 go to indices 0, 1 and 2 and are repeated at
    // 400 to 402. The write index is then 3, and entry 399 keeps its old value.
    EXPECT_EQ (line.writeIndex, 3);
    EXPECT_EQ (line.buffer[0].left(), 400.0);
    EXPECT_EQ (line.buffer[0].right(), -400.0);
    EXPECT_EQ (line.buffer[400].left(), 400.0);
    EXPECT_EQ (line.buffer[402].right(), -402.0);
    EXPECT_EQ (line.buffer[399].left(), 399.0);
}

TEST (ModulatedDelayTest, WholeDelaysAreExact)
{
    struct Case
    {
        double sampleRate;
        float depth, lfo;
        int expectedDelay;
    };

    // 88 sweep samples at 44.1 kHz, 96 at 48 kHz, 1536 at 768 kHz
    const Case cases[] = {
        { 44100.0, 0.5f, 0.0f, 3 },
        { 44100.0, 0.0f, 1.0f, 3 },
        { 44100.0, 0.5f, 0.5f, 25 },
        { 44100.0, 0.5f, 1.0f, 47 },
        { 48000.0, 0.25f, 0.5f, 15 },
        { 768000.0, 0.5f, 1.0f, 771 },
        { 768000.0, 1.0f, 1.0f, 1539 },
    };

    for (const auto& c : cases)
    {
        ModulatedDelay delay;
        // The depth is set before the preparation, so the delay has its full length from the first
        // sample on. Set afterwards, it would glide there and the early samples would come out at
        // other delays.
        delay.setModulatedDelayDepth (c.depth);
        delay.prepareModulatedDelay (c.sampleRate);

        for (int i = 0; i < 1000 + c.expectedDelay; ++i)
        {
            auto left = signalAt (i), right = -signalAt (i);
            delay.processModulatedDelay (left, right, c.lfo);

            // Until the delay has passed, the output comes from a line that is still empty and
            // must be 0. On the right this is compared with -0, which counts as equal here.
            const auto expected = i >= c.expectedDelay ? signalAt (i - c.expectedDelay) : 0.0f;
            ASSERT_EQ (left, expected) << "sample " << i << " delay " << c.expectedDelay;
            ASSERT_EQ (right, -expected);
        }
    }
}

TEST (ModulatedDelayTest, SweepIsTwoMillisecondsAndHalfASampleBeforePreparation)
{
    ModulatedDelay delay;
    EXPECT_EQ (delay.getSweepSamples(), 1);

    delay.prepareModulatedDelay (44100.0);
    // Two milliseconds at 44100 Hz are 88.2 samples, kept as the whole number 88. Preparing the
    // same object again replaces the value.
    EXPECT_EQ (delay.getSweepSamples(), 88);

    delay.prepareModulatedDelay (48000.0);
    EXPECT_EQ (delay.getSweepSamples(), 96);
}

TEST (ModulatedDelayTest, FractionalDelaysInterpolateBetweenNeighbours)
{
    ModulatedDelay delay;
    delay.prepareModulatedDelay (44100.0); // 88 sweep samples, depth 0.5

    // the cubic reproduces a straight line exactly, so a half-sample delay shows as i - 8.5
    const auto lfo = 0.125f; // delay 3 + 88 * 0.125 * 0.5 = 8.5

    for (int i = 0; i < 200; ++i)
    {
        auto left = (float) i, right = (float) i;
        delay.processModulatedDelay (left, right, lfo);

        // A delay of 8.5 reads the samples 7 to 10 places back. Early on some of these are still
        // the zeros of the empty line, which don't lie on the straight line, so checking starts
        // well after them.
        if (i > 20)
        {
            ASSERT_EQ (left, (float) i - 8.5f);
        }
    }
}

TEST (ModulatedDelayTest, BothChannelsInterpolateAsTheOneChannelFormula)
{
    // a line of its own, in one channel at a time, read with the four-point formula in scalar
    // double precision: the unit's pair of lanes must give its results to the bit
    struct Reference
    {
        std::vector<float> line;
        int w = 0;

        float process (float x, float position)
        {
            const auto n = (int) line.size();
            const auto i = (int) position;
            // The whole part of the position names the first of four entries and f is the
            // remainder. The result lies between the second and the third: f = 0 gives exactly y1,
            // and f = 1 would give y2.
            const auto f = (double) (position - (float) i);
            const auto y0 = (double) line[(size_t) i % (size_t) n], y1 = (double) line[(size_t) (i + 1) % (size_t) n];
            const auto y2 = (double) line[(size_t) (i + 2) % (size_t) n], y3 = (double) line[(size_t) (i + 3) % (size_t) n];
            const auto c1 = 0.5 * (y2 - y0);
            const auto c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
            const auto c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
            // The input is stored after the four reads. At the longest delay, 1539 in a line of
            // 1540, y0 is the very entry that is overwritten here. At the shortest, 3, with w = 10
            // the position is 6, the reads cover 6 to 9 and y1 is entry 7, three samples back.
            line[(size_t) w] = x;
            w = (w + 1) % n;
            return (float) (((c3 * f + c2) * f + c1) * f + y1);
        }
    };

    struct Case
    {
        double sampleRate;
        int lineLength;
    };

    // 400 entries up to 198 kHz, then as long as the sweep needs
    for (const auto& c : { Case { 44100.0, 400 }, Case { 48000.0, 400 }, Case { 768000.0, 1540 } })
    {
        ModulatedDelay delay;
        delay.prepareModulatedDelay (c.sampleRate);
        // The right channel starts as a copy of the left, with the same length and only zeros.
        Reference left { std::vector<float> ((size_t) c.lineLength) }, right { left };

        for (int i = 0; i < 5 * c.lineLength; ++i)
        {
            // a sweep that moves by fractions and wholes, the depth gliding now and then
            if (i % 997 == 0)
                delay.setModulatedDelayDepth (i % 2 == 0 ? 0.5f : 0.13f);

            const auto lfo = 0.5f + 0.5f * std::sin ((float) i * 0.0123f);
            float position;
            // The position comes from the unit and is handed to both references, so this test
            // judges storing and interpolating alone. It must be fetched before the sample is
            // processed, because processing moves the write place on.
            delay.fillReadPositions (&lfo, &position, 1);

            auto l = signalAt (i), r = signalAt (i + 500) * 0.25f;
            const auto expectedLeft = left.process (l, position);
            const auto expectedRight = right.process (r, position);
            const auto out = delay.processAtReadPosition (DoublePair::of ((double) l, (double) r), position).toFloats();

            ASSERT_EQ (bitsOf (out.lane0()), bitsOf (expectedLeft)) << c.sampleRate << " Hz, sample " << i;
            ASSERT_EQ (bitsOf (out.lane1()), bitsOf (expectedRight)) << c.sampleRate << " Hz, sample " << i;
        }
    }
}

TEST (ModulatedDelayTest, ReadPositionsOfABlockAreThoseOfSampleBySampleCalls)
{
    int ratesWithSensitiveSweeps = 0;

    for (auto rate : { 44100.0, 48000.0, 768000.0 })
    {
        ModulatedDelay block, alone;

        for (auto* delay : { &block, &alone })
            delay->prepareModulatedDelay (rate);

        // At the line's start the position wraps from below 0: a value of the sweep whose
        // position rounds otherwise when the wrap is left out, played often (where the
        // rate has one).
        const auto sweep = (float) block.getSweepSamples(), n = (float) (block.getSweepSamples() + 4 > 400 ? block.getSweepSamples() + 4 : 400);
        auto sensitive = 0.0f;

        // Dividing k by 2^22 is exact in a float, so the candidates carry no error of their own.
        // The search stops at the first value for which wrapping after the subtraction rounds
        // differently from subtracting from the wrapped index.
        for (int k = 1; k < (1 << 22) && sensitive == 0.0f; ++k)
        {
            const auto lfo = (float) k / (float) (1 << 22);
            const auto delay = sweep * lfo * 0.5f + 3.0f;

            if ((-1.0f - delay) + n != (n - 1.0f) - delay)
                sensitive = lfo;
        }

        if (sensitive > 0.0f)
            ++ratesWithSensitiveSweeps;

        // The sizes add up to 1922, which isn't a multiple of four, so each round meets the line's
        // end at another offset. All 100 rounds make 192200 samples per rate.
        const int sizes[] = { 5, 512, 1, 3, 64, 333, 4, 1000 };
        juce::Random random (99);
        int sample = 0;

        // the line's end passes through every place of a group of four many times over
        for (int round = 0; round < 100; ++round)
        {
            // the depth glides through some blocks and stands in others
            if (round % 3 == 1)
                for (auto* delay : { &block, &alone })
                    delay->setModulatedDelayDepth (round % 2 == 0 ? 0.5f : 0.21f);

            for (auto size : sizes)
            {
                std::vector<float> lfo ((size_t) size), positions ((size_t) size);

                // About one value in five is the sensitive one, so that it often falls on the
                // single place where the position wraps. The rest are random in the range from 0
                // to 1.
                for (auto& value : lfo)
                    value = sensitive > 0.0f && random.nextInt (5) == 0 ? sensitive : random.nextFloat();

                // All positions of the block are computed before any of its samples is stored, so
                // the unit must work out for itself how the write place will move. The twin asks
                // again after each stored sample.
                block.fillReadPositions (lfo.data(), positions.data(), size);

                for (size_t i = 0; i < lfo.size(); ++i, ++sample)
                {
                    float expected;
                    alone.fillReadPositions (&lfo[i], &expected, 1);
                    ASSERT_EQ (bitsOf (positions[i]), bitsOf (expected)) << rate << " Hz, sample " << sample;

                    const auto input = DoublePair::of ((double) signalAt (sample), 0.0);
                    // The outputs are ignored. Both lines take the same input so that their write
                    // places stay together for the next block.
                    block.processAtReadPosition (input, positions[i]);
                    alone.processAtReadPosition (input, expected);
                }
            }
        }
    }

    // A rate without a sensitive value is allowed, but if none had one, the wrap would have gone
    // untested without notice.
    EXPECT_GT (ratesWithSensitiveSweeps, 0);
}

//==============================================================================
TEST (DryDelayLineTest, BlocksGiveTheSamplesOfSampleBySampleCalls)
{
    DryDelayLine block, alone;
    int sample = 0;

    // The first three sizes add up to 441, the length of the glide, so it ends exactly on a
    // block's edge. The later blocks run at the settled delay.
    for (auto size : { 100, 1, 340, 7, 512, 2048 })
    {
        block.setDryDelayTarget();
        alone.setDryDelayTarget();
        std::vector<float> left ((size_t) size), right ((size_t) size);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = signalAt (sample + (int) i);
            right[i] = (sample + (int) i) % 5 == 0 ? -0.0f : 0.0f; // signed zeros, too
        }

        // The block call overwrites its buffers, so the inputs are kept for the twin.
        const auto inLeft = left, inRight = right;
        block.processDryDelay (left.data(), right.data(), size);

        for (size_t i = 0; i < left.size(); ++i, ++sample)
        {
            auto l = inLeft[i], r = inRight[i];
            alone.processDryDelay (l, r);
            ASSERT_EQ (bitsOf (left[i]), bitsOf (l)) << "sample " << sample;
            ASSERT_EQ (bitsOf (right[i]), bitsOf (r)) << "sample " << sample;
        }
    }
}

TEST (DryDelayLineTest, GlidesToThreeSamplesOverTheFirst441)
{
    DryDelayLine line;
    EXPECT_EQ (line.getDelay(), 0.01f);

    line.setDryDelayTarget();

    // The outputs during the glide aren't checked here, only that it lands on exactly 3 with no
    // steps left.
    for (int i = 0; i < 441; ++i)
    {
        auto left = signalAt (i), right = -signalAt (i);
        line.processDryDelay (left, right);
    }

    EXPECT_EQ (line.getDelay(), 3.0f);
    EXPECT_EQ (line.getDelayRamp().countdown, 0);

    // from then on nothing restarts the glide and the copy lags by exactly 3 samples
    line.setDryDelayTarget();

    // The largest index, 200440, times 7919 still fits into an int. Beyond 271181 the product in
    // signalAt would overflow, which limits how far this loop can be extended.
    for (int i = 441; i < 441 + 200000; ++i)
    {
        auto left = signalAt (i), right = -signalAt (i);
        line.processDryDelay (left, right);
        ASSERT_EQ (left, signalAt (i - 3));
        ASSERT_EQ (right, -signalAt (i - 3));
    }
}

TEST (LcgRandomTest, DrawsTheFrameworksSequence)
{
    for (juce::int64 seed : { 0LL, 1LL, 1234567LL, 0xfffffffffffLL })
    {
        juce::Random framework (seed);
        LcgRandom inline_;
        inline_.setSeed (seed);

        for (int i = 0; i < 10000; ++i)
        {
            // The three kinds of draw are interleaved in the same order on both sides. Each one
            // advances the state, so a single step too many or too few would upset the draws that
            // follow.
            ASSERT_EQ (inline_.nextFloat(), framework.nextFloat());
            ASSERT_EQ (inline_.nextInt (3), framework.nextInt (3));
            ASSERT_EQ (inline_.nextInt(), framework.nextInt());
        }
    }
}

TEST (LcgRandomTest, FourDrawsInLanesGiveTheFrameworksFloats)
{
    // the draws of a generator, and bit patterns where a conversion could round otherwise:
    // the largest (which becomes 1 and is then kept below it), ties to even, the smallest
    juce::Random framework (777);
    LcgRandom inline_;
    inline_.setSeed (777);
    // Twelve patterns fill three groups of four, so the random draws added later begin at a
    // group's start. An example of a tie: 0x01000001 is 16777217, halfway between two floats, and
    // becomes 16777216.
    std::vector<std::uint32_t> bits { 0xffffffffu, 0xffffff80u, 0xffffff7fu, 0xfffffe80u, 0x01000001u, 0x010000ffu,
                                      0x80000080u, 0x80000180u, 0x00ffffffu, 0x00000001u, 0u, 0x0000ffffu };
    std::vector<float> expected;

    for (auto b : bits)
    {
        // Near 2^32 floats below it are 256 apart. 0xffffff80 lies halfway and rounds up to 2^32,
        // so the division gives 1 and the value is replaced by 1 minus epsilon. 0xffffff7f rounds
        // down and stays below 1 by itself.
        const auto result = (float) b / 4294967296.0f;
        expected.push_back (result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result);
    }

    for (int i = 0; i < 40000; ++i)
    {
        // The raw bits of one generator are paired with the finished float of the other, one draw
        // each, so entry i of both vectors belongs to the same draw.
        bits.push_back (inline_.nextBits());
        expected.push_back (framework.nextFloat());
    }

    for (size_t i = 0; i + 4 <= bits.size(); i += 4)
    {
        // Four neighbouring patterns are converted at once and must come back in the order of the
        // arguments, lane 0 holding the first.
        const auto lanes = LcgRandom::floatsFromBits (bits[i], bits[i + 1], bits[i + 2], bits[i + 3]);
        const float values[] = { lanes.lane0(), lanes.lane1(), lanes.lane2(), lanes.lane3() };

        for (size_t k = 0; k < 4; ++k)
            ASSERT_EQ (bitsOf (values[k]), bitsOf (expected[i + k])) << std::hex << "bits 0x" << bits[i + k];
    }
}
