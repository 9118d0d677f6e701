/*
 * Drives the plugin processor as a host would, block by block, and checks the output samples, the
 * reported latency and the engine's internal state. The fixture owns one processor and a running
 * index into a repeatable test signal, so a test can name the exact input sample that belongs at
 * an output position. Tests set parameters, prepare the processor for a bus layout, run some
 * blocks so that changes settle, and then compare values, often for exact equality. Those that
 * compare settled gains or two processors first remove the random drift, which would otherwise
 * move the result.
 */
#include "plugin/PlinthVantaProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <xmmintrin.h>
#include <vector>

namespace
{
// A host transport at a fixed tempo, optionally playing.
struct FixedPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double timeInSeconds = 0.0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSeconds (timeInSeconds);
        info.setIsPlaying (playing);
        return info;
    }
};

// A pure function of the index that jumps from sample to sample, so a shift by a few samples shows
// in a comparison. For i = 1, 7919 % 1000 = 919 gives 0.419; i = 0 gives -0.5. The pattern repeats
// after 1000 samples, and the int product stays in range up to an index of about 271,000.
float signalAt (int i) { return (float) ((i * 7919) % 1000) / 1000.0f - 0.5f; }

// The expected shape of the processed signal: 0.3 gives 0.3 * (1.5 - 0.15) = 0.405. It is worked
// out in double and rounded to float once at the end, because the tests compare the result for
// exact equality.
float softClipped (float x)
{
    const auto d = (double) x;
    return (float) (d * (1.5 - std::abs (0.5 * d)));
}

using Layout = juce::AudioProcessor::BusesLayout;

// The side chain is added as the second input bus even when it is disabled, so that bus 1 exists
// when the channel counts are asked for.
Layout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out, const juce::AudioChannelSet& side)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (side);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

class BlockProcessing : public ::testing::Test
{
protected:
    std::unique_ptr<PlinthVantaProcessor> processor = std::make_unique<PlinthVantaProcessor>();
    juce::MidiBuffer midi;
    int sample = 0; // running index of the test signal

    // Turns tempo sync off, so a test runs at free rates unless it sets lfoSync to 1 itself.
    void SetUp() override { processor->lfoSync->setValueNotifyingHost (0.0f); }

    // Values are normalised, 0 to 1, not in the parameter's own units; for the switches 0 is off
    // and 1 is on.
    void setParameter (trellis::TrellisParameterFloat* p, float v) { p->setValueNotifyingHost (v); }
    void setParameter (trellis::TrellisParameterBool* p, float v) { p->setValueNotifyingHost (v); }

    // The layout is set before prepareToPlay. A refused layout ends only this helper, not the
    // calling test, which then goes on with an unprepared processor and a failure already
    // recorded.
    void prepare (const Layout& layout, double rate = 48000.0, int size = 512)
    {
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (rate, size);
    }

    // Takes the random gain wobble out so that the chain's values can be checked exactly.
    void stopDrift()
    {
        // Current and target are both set to zero, so no ramp is left between them.
        for (auto* stage : { &processor->engine.mainDrift, &processor->engine.sideDrift })
            stage->modulator.amount.current = stage->modulator.amount.target = 0.0f;
    }

    // Processes a block of the test signal on the main input (and a constant side chain).
    juce::AudioBuffer<float> run (int numSamples, float side = 0.0f, float scale = 1.0f)
    {
        // Processing is in place, so the buffer needs the larger of the two channel counts: stereo
        // with a stereo side chain has four inputs and two outputs and takes 4 channels, mono to
        // stereo takes 2.
        const auto channels = processor->getTotalNumInputChannels() > processor->getTotalNumOutputChannels()
                                  ? processor->getTotalNumInputChannels()
                                  : processor->getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        const auto mainIn = processor->getChannelCountOfBus (true, 0);
        const auto sideIn = processor->getChannelCountOfBus (true, 1);

        for (int i = 0; i < numSamples; ++i)
        {
            // The second channel carries the inverted signal, so swapped or summed channels would
            // show up in the comparisons.
            for (int c = 0; c < mainIn; ++c)
                buffer.setSample (c, i, scale * signalAt (sample + i) * (c == 0 ? 1.0f : -1.0f));

            // Side-chain channels follow the main ones in the buffer; with the bus disabled the
            // count is zero and nothing is written.
            for (int c = 0; c < sideIn; ++c)
                buffer.setSample (mainIn + c, i, side);
        }

        // Tests read the index before calling this function, so output position i belongs to input
        // sample first + i, less any delay.
        sample += numSamples;
        processor->processBlock (buffer, midi);
        return buffer;
    }

    // Holds both inputs at constant values and leaves the running index alone. Four channels fit
    // the widest layout used here, stereo plus stereo side chain; narrower layouts are handed the
    // surplus channels as well.
    juce::AudioBuffer<float> runConstant (int numSamples, float mainValue, float sideValue)
    {
        juce::AudioBuffer<float> buffer (4, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, mainValue);
            buffer.setSample (1, i, mainValue);
            buffer.setSample (2, i, sideValue);
            buffer.setSample (3, i, sideValue);
        }

        processor->processBlock (buffer, midi);
        return buffer;
    }

    // Balance and depths for a chain whose oscillators settle at their middle value.
    void settleAtRest (float balanceValue)
    {
        setParameter (processor->tremolo, 0.0f);
        setParameter (processor->vibrato, 0.0f);
        setParameter (processor->panner, 0.0f);
        setParameter (processor->balance, balanceValue);
        stopDrift();
        runConstant (48000, 0.0f, 0.0f);
    }

    const Layout stereoWithSide = makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                              juce::AudioChannelSet::stereo());
    const Layout stereoOnly = makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                          juce::AudioChannelSet::disabled());
};

TEST_F (BlockProcessing, NewProcessorStartsWithTheEffectSwitchedIn)
{
    EXPECT_FALSE (processor->bypassState);
    EXPECT_FALSE (processor->engine.softBypass.engaged);
    EXPECT_FALSE (processor->engine.softBypass.finished);
    // Before any preparation the crossfade is set for 441 samples; preparing at 44.1 kHz makes it
    // 882.
    EXPECT_EQ (processor->engine.softBypass.wetIn.step, 1.0f / 441.0f);
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST_F (BlockProcessing, PreparationFallsBackOnInvalidRateAndSize)
{
    // Both arguments are unusable, so the fallback values have to reach everything sized from
    // them: the buffers get 256 samples, and the crossfade lasts 0.02 * 44100 = 882 samples.
    processor->prepareToPlay (0.0, 0);
    EXPECT_EQ (processor->sampleRate, 44100.0);
    EXPECT_EQ (processor->blockSize, 256);
    EXPECT_EQ (processor->engine.wetBuffer.getNumSamples(), 256);
    EXPECT_EQ (processor->engine.sidechainBuffer.getNumChannels(), 2);
    EXPECT_EQ (processor->engine.softBypass.wetIn.step, 1.0f / 882.0f);
    EXPECT_EQ (processor->engine.tremoloLfo.state, SpinLfo::Running);
    EXPECT_TRUE (processor->engine.displayLfo.displayFlag);
    EXPECT_FALSE (processor->dirty.load());
}

TEST_F (BlockProcessing, LatencyIsReportedByTheFirstBlockEitherWay)
{
    prepare (stereoOnly);
    // Even a block without samples is enough to have the latency reported.
    run (0);
    EXPECT_EQ (processor->getLatencySamples(), 3);

    PlinthVantaProcessor other;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 1.0f);
    other.prepareToPlay (48000.0, 16);
    other.processBlockBypassed (buffer, midi);
    EXPECT_EQ (other.getLatencySamples(), 3);
    EXPECT_EQ (buffer.getSample (0, 3), 1.0f); // host bypass passes the input untouched
}

TEST_F (BlockProcessing, MixZeroGivesTheInputDelayedByThreeSamples)
{
    setParameter (processor->mix, 0.0f);
    setParameter (processor->vibrato, 1.0f);
    setParameter (processor->panner, 1.0f);
    prepare (stereoWithSide);
    // These 500 samples go unchecked. They also keep the delayed index from going below zero: the
    // first comparison below reads input sample 500 - 3 = 497.
    run (441 + 59);

    for (int block = 0; block < 20; ++block)
    {
        const auto first = sample;
        const auto out = run (500, 0.3f);

        for (int i = 0; i < 500; ++i)
        {
            // Equality is exact: with mix at 0, neither vibrato and panner at full depth nor the
            // side chain at 0.3 may change one bit of the delayed input.
            ASSERT_EQ (out.getSample (0, i), signalAt (first + i - 3));
            ASSERT_EQ (out.getSample (1, i), -signalAt (first + i - 3));
        }
    }
}

TEST_F (BlockProcessing, BypassOffPassesTheInputItselfAfterTwentyMilliseconds)
{
    prepare (stereoOnly, 44100.0, 512);
    run (1024);

    // The parameter reads as effect on, so 0 switches the effect out and sets engaged.
    setParameter (processor->bypass, 0.0f);
    run (512);
    EXPECT_TRUE (processor->engine.softBypass.engaged);
    EXPECT_FALSE (processor->engine.softBypass.finished);
    run (512); // 1024 samples > the 882 of the crossfade
    EXPECT_FALSE (processor->engine.softBypass.finished);
    run (512); // the block that finds both fades ended outputs the dry copy
    EXPECT_TRUE (processor->engine.softBypass.finished);

    const auto first = sample;
    const auto out = run (256);

    // Once the fade has finished, the input comes out without the three samples of delay that the
    // dry share of a mix has.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out.getSample (0, i), signalAt (first + i));

    // switched back in, the wet signal fades in from silence and the dry copy out from full
    setParameter (processor->bypass, 1.0f);
    // A single sample moves each fade by one step, so the gains show both the starting point and
    // the step size: about 0.00113 for the wet signal and 0.99887 for the dry copy.
    run (1);
    EXPECT_FALSE (processor->engine.softBypass.engaged);
    EXPECT_NEAR (processor->engine.softBypass.wetIn.gain, 1.0f / 882.0f, 1.0e-7f);
    EXPECT_NEAR (processor->engine.softBypass.dryOut.gain, 1.0f - 1.0f / 882.0f, 1.0e-6f);
}

TEST_F (BlockProcessing, SyncedRatesFollowTheHostTempo)
{
    struct Case
    {
        double bpm;
        float rate;
        double hz;
    };

    // A quarter note at 120 bpm lasts 0.5 s, hence 2 Hz; four bars of four beats last 8 s, hence
    // 0.125 Hz; a 1/32 note at 90 bpm lasts 1/12 s, hence 12 Hz. Zero and negative tempos count as
    // 120 bpm.
    const Case cases[] = {
        { 120.0, 0.5f, 2.0 },       // "1/4"
        { 0.0, 0.5f, 2.0 },         // no tempo: 120 bpm
        { -10.0, 0.5f, 2.0 },
        { 120.0, 0.0f, 0.125 },     // "4 BARS"
        { 90.0, 1.0f, 12.0 },       // "1/32"
    };

    FixedPlayHead head;
    processor->setPlayHead (&head);
    setParameter (processor->lfoSync, 1.0f);
    prepare (stereoOnly);

    for (const auto& c : cases)
    {
        head.bpm = c.bpm;
        setParameter (processor->lfoRate, c.rate);
        run (64);
        // The target speed is checked, not the speed reached so far, so one short block per case
        // is enough.
        EXPECT_DOUBLE_EQ (processor->engine.tremoloLfo.speedTarget, c.hz) << c.bpm << " bpm, rate " << c.rate;
        EXPECT_DOUBLE_EQ (processor->engine.tremoloLfo.speedTarget, c.hz);
    }

    // The processor belongs to the fixture and outlives the local play head, so the pointer has to
    // be taken back before the test returns.
    processor->setPlayHead (nullptr);
}

TEST_F (BlockProcessing, SyncedQuarterAt120BpmModulatesAtTwoHertz)
{
    FixedPlayHead head;
    head.playing = true;
    processor->setPlayHead (&head);
    setParameter (processor->lfoSync, 1.0f);
    setParameter (processor->lfoRate, 0.5f);
    prepare (stereoOnly, 48000.0, 480);

    for (int block = 0; block < 100; ++block)
    {
        // 480 samples at 48 kHz last 10 ms, so the host time moves in step with the audio. The
        // hundred blocks make one second, enough for the oscillator to reach its running state.
        head.timeInSeconds = block * 0.01;
        run (480);
    }

    EXPECT_EQ (processor->engine.tremoloLfo.state, SpinLfo::Running);
    EXPECT_DOUBLE_EQ (processor->engine.tremoloLfo.phaseIncrement, 2.0 * juce::MathConstants<double>::twoPi / 48000.0);

    // locked to host time: at 1.25 s a 2 Hz wave has turned 2.5 times
    head.timeInSeconds = 1.25;
    // 2.5 turns leave a phase of pi, and the one sample processed here adds one increment of 2 *
    // twoPi / 48000, the second term of the expected value.
    run (1);
    EXPECT_NEAR (processor->engine.tremoloLfo.getLfoPhase(), juce::MathConstants<double>::pi + 2.0 * juce::MathConstants<double>::twoPi / 48000.0, 1.0e-9);
    processor->setPlayHead (nullptr);
}

TEST_F (BlockProcessing, FreeRatesRunFromStandstillTo2000Hz)
{
    prepare (stereoOnly);

    setParameter (processor->lfoRate, 0.0f);
    run (1);
    // Zero is a case of its own for the display: the formula checked below would still give 0.95 /
    // 12, about 0.08, where a full stop is expected.
    EXPECT_EQ (processor->engine.tremoloLfo.speedTarget, 0.0);
    EXPECT_EQ (processor->engine.displayLfo.speedTarget, 0.0);

    setParameter (processor->lfoRate, 1.0f);
    run (1);
    EXPECT_NEAR (processor->engine.tremoloLfo.speedTarget, 2000.0, 1.0e-3);
    // The display turns far slower than the audio oscillator: (100 + 0.95) / 12 is about 8.41 at
    // the top rate.
    EXPECT_NEAR (processor->engine.displayLfo.speedTarget, (0.05 * 2000.0 + 0.95) / 12.0, 1.0e-3);
}

TEST_F (BlockProcessing, MonoInAndOutWritesOnlyChannelZero)
{
    prepare (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled()));
    setParameter (processor->mix, 0.0f);
    run (1000);

    // The buffer has one channel only, so a write to a second one would fall outside it.
    juce::AudioBuffer<float> buffer (1, 64);

    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, signalAt (sample + i));

    const auto first = sample;
    processor->processBlock (buffer, midi);

    // The first three outputs come from the end of the run before, so the delay has to carry over
    // from block to block.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), signalAt (first + i - 3));

    // the crossfade adds only the first dry channel into the single output channel
    setParameter (processor->bypass, 0.0f);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (processor->engine.softBypass.engaged);
}

TEST_F (BlockProcessing, LongHostBlocksAreProcessedInParts)
{
    // two processors with the same settings, one fed in prepared-size blocks
    PlinthVantaProcessor other;
    // This processor is not the fixture's, so SetUp has not turned its tempo sync off.
    other.lfoSync->setValueNotifyingHost (0.0f);

    for (auto* p : { processor.get(), &other })
    {
        ASSERT_TRUE (p->setBusesLayout (stereoOnly));
        p->prepareToPlay (48000.0, 64);

        // Each processor has its own random drift; left on, it would make the two outputs differ
        // whatever the block sizes.
        for (auto* stage : { &p->engine.mainDrift, &p->engine.sideDrift })
            stage->modulator.amount.current = stage->modulator.amount.target = 0.0f;
    }

    const auto first = sample;
    const auto whole = run (1000);

    juce::AudioBuffer<float> parts (2, 1000);

    for (int i = 0; i < 1000; ++i)
    {
        parts.setSample (0, i, signalAt (first + i));
        parts.setSample (1, i, -signalAt (first + i));
    }

    for (int start = 0; start < 1000; start += 64)
    {
        // 1000 samples make fifteen parts of 64 and a last one of 40.
        const auto length = juce::jmin (64, 1000 - start);
        // The part refers to the memory of the whole buffer, so processing it writes the result
        // straight into place.
        juce::AudioBuffer<float> part (parts.getArrayOfWritePointers(), 2, start, length);
        other.processBlock (part, midi);
    }

    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (whole.getSample (0, i), parts.getSample (0, i)) << i;
        ASSERT_EQ (whole.getSample (1, i), parts.getSample (1, i)) << i;
    }
}

TEST_F (BlockProcessing, DisabledSideChainFeedsSilence)
{
    prepare (stereoWithSide);
    // With balance at 1 only the side chain is heard, so the main input of 0.4 must not appear in
    // either check.
    settleAtRest (1.0f);
    processor->disableSidechain = true;
    const auto out = runConstant (64, 0.4f, 0.2f);
    EXPECT_EQ (out.getSample (0, 63), 0.0f);

    processor->disableSidechain = false;
    // This block is not checked; the switch and the delay have passed before the next one.
    runConstant (64, 0.4f, 0.2f);
    const auto on = runConstant (64, 0.4f, 0.2f);
    // The side chain's 0.2 arrives as 0.2 * 0.75 = 0.15 before the soft clipper.
    EXPECT_EQ (on.getSample (0, 63), softClipped (0.15f));
}

TEST_F (BlockProcessing, ClicksPlayOverTheProcessedSignalOnly)
{
    prepare (stereoWithSide, 44100.0, 512);
    settleAtRest (0.0f);
    processor->clickSamplesEnabled = true;
    setParameter (processor->lfoRate, 0.3f); // arms a click

    // Both inputs are silent, so anything in the output comes from the click.
    const auto withClick = runConstant (512, 0.0f, 0.0f);
    auto energy = 0.0f;

    for (int i = 0; i < 512; ++i)
        energy += std::abs (withClick.getSample (0, i));

    EXPECT_GT (energy, 0.0f);

    // with Mix at 0 the click is gone with the rest of the processed signal
    setParameter (processor->mix, 0.0f);
    setParameter (processor->lfoRate, 0.4f);
    // Left unchecked, so that the change of mix has a block to take effect before the output has
    // to be exactly zero.
    runConstant (512, 0.0f, 0.0f);
    const auto dry = runConstant (512, 0.0f, 0.0f);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (dry.getSample (0, i), 0.0f);
}

TEST_F (BlockProcessing, DenormalsAreFlushedAndTheCallersModeRestored)
{
    prepare (stereoWithSide);
    run (4096);

    // The SSE control register holds the flush-to-zero and denormals-are-zero flags for the
    // thread, so a mode left changed would affect the caller's own arithmetic.
    const auto callersMode = _mm_getcsr();
    // Both constants lie below the smallest normal float, about 1.18e-38, so they enter the
    // processor as subnormals.
    auto out = runConstant (4096, 1.0e-39f, -1.0e-40f);
    EXPECT_EQ (_mm_getcsr(), callersMode);

    // Only the first two channels are output; the other two belong to the side-chain input.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NE (std::fpclassify (out.getSample (c, i)), FP_SUBNORMAL) << c << " " << i;
}

TEST_F (BlockProcessing, MonoInStereoOutCarriesTheProcessedSecondChannel)
{
    prepare (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled()));
    settleAtRest (0.0f);

    juce::AudioBuffer<float> buffer (2, 64);

    for (int block = 0; block < 2; ++block)
    {
        // The buffer is filled afresh for each block because processing overwrites it. The second
        // channel goes in silent, so what it holds afterwards was written by the processor.
        buffer.clear();

        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, 0.4f);

        processor->processBlock (buffer, midi);
    }

    EXPECT_EQ (buffer.getSample (0, 63), softClipped (0.3f));
    EXPECT_EQ (buffer.getSample (1, 63), softClipped (0.3f));
}

TEST_F (BlockProcessing, MonoInStereoOutPassesTheInputOnBothChannelsWhenBypassed)
{
    prepare (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled()),
             44100.0, 512);

    // the host hands the second output channel over with whatever it held before
    auto bypassedBlock = [this] (bool hostBypass)
    {
        juce::AudioBuffer<float> buffer (2, 512);

        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, signalAt (sample + i));
            buffer.setSample (1, i, 0.7f);
        }

        sample += 512;

        if (hostBypass)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);

        return buffer;
    };

    const auto hostBypassed = bypassedBlock (true);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (hostBypassed.getSample (1, i), hostBypassed.getSample (0, i)) << "host bypass, sample " << i;

    setParameter (processor->bypass, 0.0f);

    // Waits for the flag and counts no blocks, so the check below starts after the crossfade
    // whatever its length.
    while (! processor->engine.softBypass.finished)
        bypassedBlock (false);

    const auto first = sample;
    const auto out = bypassedBlock (false);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), signalAt (first + i));
        ASSERT_EQ (out.getSample (1, i), signalAt (first + i)) << "sample " << i;
    }
}

