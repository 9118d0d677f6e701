// The CLAP client's audio path and the processor's callback lock, in process: a processor of
// the test's own counts its blocks, and another thread holds the lock while the host's
// audio thread delivers one.

#include "plugin/clap/ClapJuceRuntime.h"
#include "plugin/clap/ClapPluginInstance.h"
#include "tests/clap/SilentClapHost.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
/** Stereo in and out; every block it processes writes a constant. */
class CountingProcessor : public juce::AudioProcessor
{
public:
    // Differs from the input (0.25), from the value the output is filled with beforehand (-1) and
    // from silence (0), so the output alone tells which path a block took.
    static constexpr float processedValue = 0.5f;

    CountingProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                 .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }

    // Counts the calls that reach processBlock; a block silenced before that leaves it unchanged.
    std::atomic<int> blocks { 0 };

    using juce::AudioProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++blocks;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), processedValue, buffer.getNumSamples());
    }

    const juce::String getName() const override { return "Counting"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Holds a lock on a thread of its own until destroyed: the lock is re-entrant, so the
    thread that processes must not be the one that holds it. */
class LockHeldElsewhere
{
public:
    // Returns only once the other thread owns the lock: that thread takes it, signals held and
    // then sleeps until release is signalled. Without the wait a test could process its block
    // before the lock was taken.
    explicit LockHeldElsewhere (const juce::CriticalSection& lockToHold)
        : holder ([this, &lockToHold]
          {
              const juce::ScopedLock sl (lockToHold);
              held.signal();
              release.wait();
          })
    {
        held.wait();
    }

    // The lock is freed as the thread's function ends, and join waits for that, so code after this
    // object's scope finds the lock free again.
    ~LockHeldElsewhere()
    {
        release.signal();
        holder.join();
    }

private:
    // Members are built in this order, so both events exist before the thread that uses them
    // starts.
    juce::WaitableEvent held, release;
    std::thread holder;
};

// Takes a plug-in instance through the CLAP life cycle around each test, up to the processing
// state, and back down in reverse order.
class ClapProcessingLockTest : public testing::Test
{
protected:
    static constexpr uint32_t frames = 64;

    void SetUp() override
    {
        ASSERT_TRUE (ClapJuceRuntime::acquire());

        host = silentClapHost ("lock test");

        // The callback gives up ownership of the processor it returns and keeps a plain pointer to
        // it, through which the tests reach the lock and the block count. That pointer is good
        // only as long as the processor lives.
        instance = std::make_unique<ClapPluginInstance> (&host, &descriptor, [this]
        {
            auto created = std::make_unique<CountingProcessor>();
            processor = created.get();
            return created.release();
        });

        plugin = instance->getClapPlugin();
        // init comes before activate, and activate before start_processing, as CLAP demands. The
        // callback must have run by the end of init, or processor would still be null.
        ASSERT_TRUE (plugin->init (plugin));
        ASSERT_NE (processor, nullptr);
        // The block size may range from 1 to 64 frames, so the tests deliver the largest block
        // allowed.
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, frames));
        ASSERT_TRUE (plugin->start_processing (plugin));
    }

    void TearDown() override
    {
        // plugin is still null if SetUp stopped before it had an instance.
        if (plugin != nullptr)
        {
            plugin->stop_processing (plugin);
            plugin->deactivate (plugin);
        }

        // The instance goes first, while the runtime acquired in SetUp is still held.
        instance.reset();
        ClapJuceRuntime::release();
    }

    /** One block of a constant input; the output channels as they came back. */
    std::array<std::array<float, frames>, 2> processOneBlock()
    {
        std::array<std::array<float, frames>, 2> input {}, output {};

        for (auto& channel : input)
            channel.fill (0.25f);

        // Neither silence nor a processed block gives -1, so a channel that process leaves
        // unwritten fails both checks.
        for (auto& channel : output)
            channel.fill (-1.0f);

        float* inputs[] = { input[0].data(), input[1].data() };
        float* outputs[] = { output[0].data(), output[1].data() };

        clap_audio_buffer_t inBuffer {};
        inBuffer.data32 = inputs;
        inBuffer.channel_count = 2;
        clap_audio_buffer_t outBuffer {};
        outBuffer.data32 = outputs;
        outBuffer.channel_count = 2;

        clap_process_t process {};
        // -1 tells the plug-in that the host has no steady sample counter.
        process.steady_time = -1;
        process.frames_count = frames;
        process.audio_inputs = &inBuffer;
        process.audio_inputs_count = 1;
        process.audio_outputs = &outBuffer;
        process.audio_outputs_count = 1;

        // A silenced block has to report the same status as a processed one. EXPECT lets the
        // output be returned even when this fails.
        EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
        return output;
    }

    // Exact comparison works because 0 and 0.5 have exact float values and are written, not
    // computed.
    static bool everySampleIs (const std::array<std::array<float, frames>, 2>& output, float value)
    {
        for (const auto& channel : output)
            for (const auto sample : channel)
                if (sample != value)
                    return false;

        return true;
    }

    clap_host_t host {};
    const char* features[1] { nullptr };
    // The feature list is just its null terminator. Host and descriptor are passed by address and,
    // as members of the fixture, are still there when TearDown destroys the instance.
    const clap_plugin_descriptor_t descriptor { CLAP_VERSION_INIT, "test.lock", "Lock", "", "", "", "", "1", "", features };
    std::unique_ptr<ClapPluginInstance> instance;
    const clap_plugin_t* plugin = nullptr;
    CountingProcessor* processor = nullptr;
};
} // namespace

TEST_F (ClapProcessingLockTest, ABlockThatFindsTheCallbackLockHeldIsSilentAndNotProcessed)
{
    // Shows first that an unhindered block is processed, so that the silence below can only come
    // from the lock.
    ASSERT_TRUE (everySampleIs (processOneBlock(), CountingProcessor::processedValue));
    ASSERT_EQ (processor->blocks.load(), 1);

    {
        // what a state load on the host's main thread holds while it sets the parameters
        const LockHeldElsewhere held (processor->getCallbackLock());
        // process returns while the other thread still holds the lock, so it does not wait for it.
        // The output must go from -1 to 0, which means silence was written and not merely left
        // out.
        EXPECT_TRUE (everySampleIs (processOneBlock(), 0.0f));
        EXPECT_EQ (processor->blocks.load(), 1) << "the block was processed without the callback lock";
    }

    // The count goes from 1 to 2: the silenced block is neither counted nor made up for later.
    EXPECT_TRUE (everySampleIs (processOneBlock(), CountingProcessor::processedValue));
    EXPECT_EQ (processor->blocks.load(), 2);
}

TEST_F (ClapProcessingLockTest, ASuspendedProcessorGivesTheSameSilence)
{
    // Nobody holds the lock here; suspension alone must silence the block and keep the count at 0.
    processor->suspendProcessing (true);
    EXPECT_TRUE (everySampleIs (processOneBlock(), 0.0f));
    EXPECT_EQ (processor->blocks.load(), 0);

    processor->suspendProcessing (false);
    EXPECT_TRUE (everySampleIs (processOneBlock(), CountingProcessor::processedValue));
    EXPECT_EQ (processor->blocks.load(), 1);
}
