/*
 * Counts heap allocations while the processor and its engine handle blocks, and fails when the
 * count is not zero. The fixture prepares a processor with a main and a side input pair, and its
 * two counting helpers keep the counter alive just around the calls under test. Setup, state
 * loading and preparation stay outside the counted scopes, so what they allocate does not matter.
 * One test proves that the counter sees allocations at all, without which the zeros of the others
 * would mean nothing.
 */
#include "tests/support/AllocationCounter.h"

#include "plugin/PlinthVantaProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Reports a transport that is playing at a fixed tempo. Its time moves only when countedBlock
// advances it, so the position stands still between blocks.
struct PlayingHead : juce::AudioPlayHead
{
    double time = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (133.0);
        info.setTimeInSeconds (time);
        info.setIsPlaying (true);
        return info;
    }
};

juce::AudioProcessor::BusesLayout stereoWithSide()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

class RealtimeProcessing : public ::testing::Test
{
protected:
    static constexpr int preparedSize = 512;

    void SetUp() override
    {
        // The layout is set before prepareToPlay, which prepares for the buses then in place. If
        // it is refused, the test body does not run.
        ASSERT_TRUE (processor.setBusesLayout (stereoWithSide()));
        processor.setPlayHead (&head);
        processor.clickSamplesEnabled = true;
        processor.prepareToPlay (48000.0, preparedSize);

        // room for the longest block is made here, off the audio thread
        buffer.setSize (4, 4 * preparedSize);
        fill (buffer.getNumSamples());
    }

    // head is declared after processor and so destroyed before it; the processor must let go of
    // the pointer first.
    void TearDown() override { processor.setPlayHead (nullptr); }

    // Each channel gets the same sine 37 samples further on, so no two are equal: sample 0 of
    // channel 1 is 0.8 * sin (0.37), about 0.29.
    void fill (int numSamples)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.8f * std::sin (0.01f * (float) (i + 37 * c)));
    }

    // Processes one block of numSamples, counting what the audio thread allocates.
    long countedBlock (int numSamples)
    {
        // Refers to the fixture's memory without copying, so numSamples may be at most 2048, and
        // whatever the processor writes stays in buffer for the next block. It is built before the
        // counter starts.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 4, numSamples);
        // Time moves before the block runs: a first block of 480 samples is processed at 0.01 s.
        head.time += numSamples / 48000.0;

        const AllocationCounter allocations;
        processor.processBlock (block, midi);
        return allocations.count();
    }

    // Parameter changes as a host delivering automation on the audio thread makes them.
    long countedParameterChanges (float amount)
    {
        const AllocationCounter allocations;

        for (auto* parameter : processor.getParameters())
            parameter->setValue (amount);

        return allocations.count();
    }

    PlinthVantaProcessor processor;
    PlayingHead head;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;
};

TEST_F (RealtimeProcessing, CountingSeesAllocations)
{
    const auto length = processor.blockSize;

    {
        const AllocationCounter allocations;
        juce::AudioBuffer<float> scratch (2, length);
        EXPECT_GE (allocations.count(), 1);
    }

    juce::String text;
    {
        const AllocationCounter allocations;
        text = juce::String (length) + " samples";
        EXPECT_GE (allocations.count(), 1);
    }
    // Reading the text after the count shows that the string was really built, and that blockSize
    // holds the prepared 512.
    EXPECT_EQ (text, "512 samples");
}

TEST_F (RealtimeProcessing, BlocksOfEverySizeAllocateNothing)
{
    for (int size = 0; size <= preparedSize; ++size)
        ASSERT_EQ (countedBlock (size), 0) << "block of " << size;
}

TEST_F (RealtimeProcessing, ParameterChangesAndTheirBlocksAllocateNothing)
{
    // every parameter through its range, with sync, spin-up and -down, bypass crossfades and clicks
    const float amounts[] = { 0.0f, 1.0f, 0.3f, 0.5f, 0.0f, 0.75f, 1.0f, 0.2f, 0.9f };

    for (auto amount : amounts)
    {
        ASSERT_EQ (countedParameterChanges (amount), 0) << amount;

        // The lengths jump about instead of growing: 1, 98, 195, 292, 389, 486, 71, 168.
        for (int block = 0; block < 8; ++block)
            ASSERT_EQ (countedBlock (1 + (block * 97) % preparedSize), 0) << amount;
    }
}

TEST_F (RealtimeProcessing, BlocksAfterStateChangesAndPreparationAllocateNothing)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    for (int round = 0; round < 3; ++round)
    {
        // The rounds push the parameters to 1, 0 and 1, so the state load that follows has values
        // to change back.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (round == 1 ? 0.0f : 1.0f);

        processor.setStateInformation (state.getData(), (int) state.getSize());

        for (int size : { 1, 64, 511, preparedSize })
            ASSERT_EQ (countedBlock (size), 0) << "after state load, block of " << size;

        // The rate goes from 48000 to 44100, then to 96000 twice, so the last round prepares again
        // at an unchanged rate.
        processor.prepareToPlay (round == 0 ? 44100.0 : 96000.0, preparedSize);

        for (int size : { preparedSize, 3, 200 })
            ASSERT_EQ (countedBlock (size), 0) << "after preparation, block of " << size;
    }
}

TEST_F (RealtimeProcessing, LongerBlocksThanPreparedRunInPartsWithoutAllocating)
{
    // 513, 1024 and 2045 samples: just past the prepared size, an exact multiple of it and an
    // uneven length, all within the 2048 of buffer.
    for (int size : { preparedSize + 1, 2 * preparedSize, 4 * preparedSize - 3 })
    {
        // Fresh input, since the blocks before this one were processed in the same memory.
        fill (size);
        ASSERT_EQ (countedBlock (size), 0) << "block of " << size;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
}

// The engine alone, as the processor drives it: every audio-thread operation allocates nothing.
TEST (RealtimeEngine, EveryAudioThreadOperationAllocatesNothing)
{
    PlinthVantaEngine engine;
    engine.prepare (48000.0, 256, true);
    juce::AudioBuffer<float> buffer (4, 256);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.02f * (float) (i + 31 * c)));

    PlinthVantaEngine::Block block { buffer, 256 };
    block.sideInputs = 2;
    PlinthVantaEngine::Settings settings;
    PlinthVantaEngine::Transport transport;
    transport.playing = true;

    for (int round = 0; round < 12; ++round)
    {
        // Twelve rounds reach waves 0 to 10 and then 0 again; spinning is off in rounds 3, 7 and
        // 11, and bypass is on in round 6 alone.
        settings.wave = round % 11;
        settings.spinning = round % 4 != 3;
        settings.synced = round % 2 == 0;
        settings.bypassed = round == 6;
        settings.spinSpeed = 0.05f;
        transport.timeInSeconds += 0.1;

        const AllocationCounter allocations;
        engine.update (settings);
        engine.syncToTransport (transport, 0.5f, 0.25f);
        engine.process (block, nullptr);
        // The second length runs 1, 38, 75 and so on, wraps to 4 in round 7, and stays within the
        // prepared 256.
        block.numSamples = 1 + (round * 37) % 256;
        engine.process (block, nullptr);
        block.numSamples = 256;
        engine.processBypassed (block);

        if (round == 9)
        {
            // Still inside the counted scope, so both calls must not allocate either; rounds 10
            // and 11 then start from the reset engine.
            engine.reset();
            engine.setRunState (false);
        }

        ASSERT_EQ (allocations.count(), 0) << "round " << round;
    }
}
