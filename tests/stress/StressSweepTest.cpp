// Drives the built VST3, VST2 and CLAP files the way careless and hostile hosts do, and
// checks that none of it crashes, hangs, puts out a non-finite sample, allocates on the
// audio thread or loses the reported latency.
//
// Threads: the tests run on the main thread, the host's message thread and CLAP's main
// thread, which loads the files, prepares, releases, saves and loads state and opens the
// editors; the blocks run on an audio thread of the host's (AudioThread, or a thread of the
// test's own where it says so) while the message thread runs the host's loop.

#include "AudioThread.h"
#include "ClapStressTarget.h"
#include "HostedStressTarget.h"
#include "ModuleSymbols.h"
#include "StressOptions.h"
#include "Watchdog.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

std::string StressLayout::describe() const
{
    std::ostringstream text;
    text << mainInputs << " in, " << outputs << " out, side chain " << sideInputs;
    return text.str();
}

namespace
{
enum class Format { vst3, vst2, clap };

constexpr const char* clapPluginId = "com.Brightmoss.PlinthVanta";
constexpr int reportedLatency = 3;

std::unique_ptr<StressTarget> makeTarget (Format format)
{
    if (format == Format::clap)
    {
        auto target = std::make_unique<ClapStressTarget> (PLINTH_CLAP_MODULE, clapPluginId);
        return target->isLoaded() ? std::move (target) : nullptr;
    }

    const auto hostedFormat = format == Format::vst3 ? HostedPlugin::Format::vst3 : HostedPlugin::Format::vst2;
    auto target = std::make_unique<HostedStressTarget> (hostedFormat, format == Format::vst3 ? PLINTH_VST3_PATH : PLINTH_VST2_PATH);
    return target->isLoaded() ? std::move (target) : nullptr;
}

std::string formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : format == Format::vst2 ? "VST2" : "CLAP";
}

Watchdog& watchdog()
{
    // generous: a block of 8192 samples at 384 kHz takes milliseconds, not seconds
    static Watchdog instance (std::chrono::seconds (60));
    return instance;
}

//==============================================================================
enum class Input { silence, noise, dc, denormal, nonFinite };
constexpr std::array allInputs { Input::silence, Input::noise, Input::dc, Input::denormal, Input::nonFinite };

const char* inputName (Input input)
{
    switch (input)
    {
        case Input::silence:   return "silence";
        case Input::noise:     return "full-scale noise";
        case Input::dc:        return "DC";
        case Input::denormal:  return "denormals";
        case Input::nonFinite: return "NaN and infinities";
    }

    return "?";
}

/** Input channels with room for the largest block, filled without allocating. */
class InputSignal
{
public:
    InputSignal (int numChannels, int capacity, unsigned seed)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) capacity)), random (seed)
    {
        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    const float* const* get() const { return pointers.data(); }

    /** Channels from firstChannel on get the input; those before it keep what they hold. */
    void fill (Input input, int numSamples, int firstChannel = 0, float level = 1.0f)
    {
        std::uniform_real_distribution<float> noise (-level, level);
        constexpr auto inf = std::numeric_limits<float>::infinity();

        for (size_t c = (size_t) firstChannel; c < samples.size(); ++c)
        {
            auto* channel = samples[c].data();

            for (int i = 0; i < numSamples; ++i)
            {
                switch (input)
                {
                    case Input::silence:  channel[i] = 0.0f; break;
                    case Input::noise:    channel[i] = noise (random); break;
                    case Input::dc:       channel[i] = c % 2 == 0 ? level : -level; break;
                    case Input::denormal: channel[i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + i % 1000); break;
                    case Input::nonFinite:
                        channel[i] = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                   : i % 3 == 1 ? (i % 2 == 0 ? inf : -inf)
                                                : noise (random);
                        break;
                }
            }
        }
    }

    void silence (int firstChannel, int numSamples)
    {
        for (size_t c = (size_t) firstChannel; c < samples.size(); ++c)
            std::fill (samples[c].begin(), samples[c].begin() + numSamples, 0.0f);
    }

private:
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    std::minstd_rand random;
};

class OutputSignal
{
public:
    OutputSignal (int numChannels, int capacity) : samples ((size_t) numChannels, std::vector<float> ((size_t) capacity))
    {
        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    float* const* get() { return pointers.data(); }
    const float* channel (int c) const { return samples[(size_t) c].data(); }
    int numChannels() const { return (int) samples.size(); }

    int countNonFinite (int numSamples) const
    {
        int count = 0;

        for (const auto& channel : samples)
            for (int i = 0; i < numSamples; ++i)
                count += std::isfinite (channel[(size_t) i]) ? 0 : 1;

        return count;
    }

    double sumOfSquares (int numSamples) const
    {
        double sum = 0.0;

        for (const auto& channel : samples)
            for (int i = 0; i < numSamples; ++i)
                sum += (double) channel[(size_t) i] * (double) channel[(size_t) i];

        return sum;
    }

private:
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

/** What went wrong in a run: counts, and the first occasion of each kind. */
struct Findings
{
    long long nonFinite = 0, allocations = 0, latencyMismatches = 0, failedCalls = 0;
    std::string firstNonFinite, firstAllocation, firstLatencyMismatch, firstFailedCall;

    /** Where the first allocation was made, kept on the audio thread without allocating. */
    AllocationCounter::Stack firstAllocationStack;

    std::string describeFirstAllocation() const
    {
        return firstAllocation + "\n" + describeCallStack (firstAllocationStack);
    }

    static void note (long long& count, std::string& first, long long amount, const std::string& where)
    {
        if (amount > 0 && count == 0)
            first = where;

        count += amount;
    }
};

/** One block as the audio thread runs it: automation, then the block, both counted.

        The first block of an instance, and the first on a new thread, is run uncounted: the
    first block announces the latency, which the framework passes on to the host with a
    message it allocates, and the framework's VST2 client makes its per-thread flag on the
    first parameter change. Both happen once, not on every block; the VST3 and CLAP files
    allocate nothing on a new thread either (BlocksOnANewAudioThreadAllocateNothing). */
void runBlock (StressTarget& target, const InputSignal& in, OutputSignal& out, int numSamples,
               const float* automation, int numAutomated, Findings& findings, const std::string& where,
               bool countAllocations = true)
{
    bool ok;
    int allocations;

    {
        const AllocationCounter counter (target.moduleAddress(), target.excusedAllocationSites());

        for (int p = 0; p < numAutomated; ++p)
            target.setParameter (p, automation[p]);

        ok = target.process (in.get(), out.get(), numSamples);
        allocations = countAllocations ? counter.count() : 0;

        if (allocations > 0 && findings.allocations == 0)
            findings.firstAllocationStack = counter.firstAllocationStack();
    }

    watchdog().beat();

    const auto at = [&] { return where + ", block of " + std::to_string (numSamples); };
    const auto nonFinite = out.countNonFinite (numSamples);

    // the texts are made only for the first finding of each kind
    if (nonFinite > 0 && findings.nonFinite == 0)
        findings.firstNonFinite = at();

    if (allocations > 0 && findings.allocations == 0)
        findings.firstAllocation = at();

    if (! ok && findings.failedCalls == 0)
        findings.firstFailedCall = at();

    findings.nonFinite += nonFinite;
    findings.allocations += allocations;
    findings.failedCalls += ok ? 0 : 1;
}

void expectNoFindings (const Findings& findings)
{
    EXPECT_EQ (findings.failedCalls, 0) << "first: " << findings.firstFailedCall;
    EXPECT_EQ (findings.nonFinite, 0) << "non-finite output samples, first: " << findings.firstNonFinite;
    EXPECT_EQ (findings.allocations, 0) << "allocations on the audio thread, first: " << findings.describeFirstAllocation();
    EXPECT_EQ (findings.latencyMismatches, 0) << "first: " << findings.firstLatencyMismatch;
}
} // namespace

//==============================================================================
class Stress : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        target = makeTarget (GetParam());
        ASSERT_NE (target, nullptr) << "the " << formatName (GetParam()) << " file does not load";
        ASSERT_NE (target->moduleAddress(), nullptr) << "the loaded " << formatName (GetParam()) << " file is not found";
    }

    void TearDown() override
    {
        if (target != nullptr)
            target->release();
    }

    /** Runs blocks on the audio thread, which ends the run; meanwhile this thread runs the
        host's loop. */
    void onAudioThread (const std::function<void()>& blocks)
    {
        audio.run ([&] { blocks(); target->endOfBlocks(); }, [this] { target->idle(); });
    }

    std::unique_ptr<StressTarget> target;
    AudioThread audio;
};

TEST_P (Stress, SweepsRatesBlockSizesLayoutsInputsAndAutomation)
{
    constexpr std::array rates { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    constexpr std::array blockSizes { 1, 7, 64, 512, 4096, 8192 };
    constexpr int minimumBlocksPerPhase = 12;
    const auto secondsPerPhase = 0.1 * StressOptions::scale();

    const auto layouts = target->layouts();
    const auto numParameters = target->numParameters();
    const auto hostBypass = target->hostBypassParameter();
    ASSERT_GT (numParameters, 0);
    ASSERT_LE (numParameters, 64);

    std::minstd_rand random (20261226);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::array<float, 64> automation {};

    Findings findings;
    int configurations = 0;
    long long blocks = 0, samples = 0;

    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            const auto& layout = layouts[(size_t) configurations % layouts.size()];
            // where the side chain is fixed, it is on (a signal) and off (silence) by turns
            const auto sideSignal = layout.sideInputs > 0 && (configurations / (int) layouts.size()) % 2 == 0;
            const auto longest = target->acceptsBlocksLongerThanPrepared() ? 2 * blockSize + 1 : blockSize;
            const auto capacity = 2 * blockSize + 1;

            std::ostringstream where;
            where << formatName (GetParam()) << " at " << rate << " Hz, blocks of " << blockSize << ", " << layout.describe()
                  << (sideSignal ? " (signal)" : " (silent)");
            watchdog().setStage (where.str());
            SCOPED_TRACE (where.str());

            InputSignal in (layout.totalInputs(), capacity, (unsigned) configurations + 1);
            OutputSignal out (layout.outputs, capacity);

            // a host may prepare twice without releasing in between (the CLAP target
            // deactivates first: activating an active instance breaks the CLAP contract)
            ASSERT_TRUE (target->prepare (rate, blockSize, capacity, layout));

            if (configurations % 5 == 0)
                ASSERT_TRUE (target->prepare (rate, blockSize, capacity, layout));

            const auto phaseSamples = std::max ((long long) (rate * secondsPerPhase), (long long) minimumBlocksPerPhase * blockSize);

            onAudioThread ([&]
            {
                if (configurations == 0)
                {
                    in.fill (Input::noise, blockSize);
                    runBlock (*target, in, out, blockSize, automation.data(), numParameters, findings, where.str() + ", first block", false);
                }

                // Phase 0: blocks of the prepared size. Phase 1: a size that changes on every
                // call, with empty blocks and blocks larger than the prepared size among them.
                for (int phase = 0; phase < 2; ++phase)
                {
                    long long done = 0;

                    for (int block = 0; done < phaseSamples; ++block)
                    {
                        auto numSamples = blockSize;

                        if (phase == 1)
                        {
                            switch (block % 5)
                            {
                                case 0:  numSamples = 0; break;
                                case 1:  numSamples = longest; break;
                                case 2:  numSamples = std::min (blockSize + 1, longest); break;
                                default: numSamples = 1 + (int) (random() % (unsigned) blockSize); break;
                            }
                        }

                        // each input in turn, in runs that each take a part of the phase
                        const auto input = allInputs[(size_t) (done * (long long) allInputs.size() / phaseSamples) % allInputs.size()];
                        in.fill (input, numSamples);

                        if (layout.sideInputs > 0 && ! sideSignal)
                            in.silence (layout.mainInputs, numSamples);

                        // every parameter every block: at random, and by turns all at one extreme
                        for (int p = 0; p < numParameters; ++p)
                            automation[(size_t) p] = block % 16 == 5 ? 0.0f : block % 16 == 13 ? 1.0f : unit (random);

                        // The host's own bypass passes its input untouched, NaN included: that
                        // is the host's signal, not the plug-in's output.
                        if (input == Input::nonFinite && hostBypass >= 0)
                            automation[(size_t) hostBypass] = 0.0f;

                        runBlock (*target, in, out, numSamples, automation.data(), numParameters, findings,
                                  where.str() + ", " + inputName (input) + (phase == 1 ? ", changing sizes" : ""));

                        done += std::max (numSamples, 1);
                        ++blocks;
                        samples += numSamples;
                    }
                }
            });

            target->release();

            const auto latency = target->latency();
            Findings::note (findings.latencyMismatches, findings.firstLatencyMismatch, latency != reportedLatency ? 1 : 0,
                            where.str() + ": latency " + std::to_string (latency));
            ++configurations;
        }
    }

    std::printf ("[stress] %s: %d configurations, %lld blocks, %lld samples; non-finite samples %lld, "
                 "audio-thread allocations %lld, latency mismatches %lld\n",
                 formatName (GetParam()).c_str(), configurations, blocks, samples, findings.nonFinite,
                 findings.allocations, findings.latencyMismatches);
    expectNoFindings (findings);
}

TEST_P (Stress, NonFiniteInputIsHeardAsSilenceAndTheEffectCarriesOn)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerSecond = (int) rate / blockSize;

    const auto layout = target->layouts().back().sideInputs > 0 ? target->layouts().back() : StressLayout { 2, 2, 2 };
    ASSERT_EQ (layout.sideInputs, 2);

    struct Case { const char* where; int firstChannel, lastChannel; };
    const Case cases[] = { { "main input", 0, 1 }, { "side chain", 2, 3 }, { "both inputs", 0, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        watchdog().setStage (formatName (GetParam()) + ": non-finite input on the " + c.where);

        // a second instance hears the same clean input without the bad block
        auto reference = makeTarget (GetParam());
        ASSERT_NE (reference, nullptr);
        ASSERT_TRUE (target->prepare (rate, blockSize, blockSize, layout));
        ASSERT_TRUE (reference->prepare (rate, blockSize, blockSize, layout));

        InputSignal clean (4, blockSize, 7), bad (4, blockSize, 7);
        OutputSignal out (layout.outputs, blockSize), referenceOut (layout.outputs, blockSize);
        Findings findings, referenceFindings;

        constexpr int badBlock = blocksPerSecond / 2;
        double energy = 0.0, referenceEnergy = 0.0;

        // both instances on the audio thread, while the message thread runs the loop of each
        audio.run ([&]
        {
            clean.fill (Input::silence, blockSize);
            runBlock (*target, clean, out, blockSize, nullptr, 0, findings, "first block", false);
            runBlock (*reference, clean, referenceOut, blockSize, nullptr, 0, referenceFindings, "first block", false);

            for (int block = 0; block < badBlock + 2 * blocksPerSecond; ++block)
            {
                clean.fill (Input::noise, blockSize, 0, 0.5f);
                bad.fill (Input::noise, blockSize, 0, 0.5f);

                if (block == badBlock)
                {
                    InputSignal poison (4, blockSize, 9);
                    poison.fill (Input::nonFinite, blockSize);

                    for (int channel = c.firstChannel; channel <= c.lastChannel; ++channel)
                        std::copy_n (poison.get()[channel], blockSize, const_cast<float*> (bad.get()[channel]));
                }

                runBlock (*target, bad, out, blockSize, nullptr, 0, findings, c.where);
                runBlock (*reference, clean, referenceOut, blockSize, nullptr, 0, referenceFindings, c.where);

                // from one second after the bad block on, the effect sounds as it would have
                if (block > badBlock + blocksPerSecond)
                {
                    energy += out.sumOfSquares (blockSize);
                    referenceEnergy += referenceOut.sumOfSquares (blockSize);
                }
            }

            target->endOfBlocks();
            reference->endOfBlocks();
        }, [&] { target->idle(); reference->idle(); });

        target->release();
        reference->release();

        EXPECT_EQ (findings.nonFinite, 0) << "first: " << findings.firstNonFinite;
        EXPECT_EQ (findings.allocations, 0) << "first: " << findings.describeFirstAllocation();
        ASSERT_GT (referenceEnergy, 1.0) << "the clean run is silent";
        EXPECT_NEAR (std::sqrt (energy / referenceEnergy), 1.0, 0.2) << "level after recovery, relative to the clean run";
    }
}

TEST_P (Stress, ResetSilencesWhatEarlierBlocksLeft)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto layout = target->layouts().front();
    watchdog().setStage (formatName (GetParam()) + ": reset after loud noise");

    ASSERT_TRUE (target->prepare (rate, blockSize, blockSize, layout));
    InputSignal in (layout.totalInputs(), blockSize, 11);
    OutputSignal out (layout.outputs, blockSize);
    Findings findings;

    onAudioThread ([&]
    {
        in.fill (Input::noise, blockSize);
        runBlock (*target, in, out, blockSize, nullptr, 0, findings, "first block", false);

        for (int block = 0; block < 50; ++block)
        {
            in.fill (Input::noise, blockSize);
            runBlock (*target, in, out, blockSize, nullptr, 0, findings, "loud noise");
        }
    });

    ASSERT_GT (out.sumOfSquares (blockSize), 1.0);

    // CLAP's reset comes on the audio thread and must not allocate; the others' on the
    // message thread, between blocks
    auto allocationsInReset = 0;
    const auto reset = [&]
    {
        const AllocationCounter counter (target->moduleAddress());
        target->reset();
        allocationsInReset = counter.count();
    };

    if (target->resetsOnTheAudioThread())
    {
        onAudioThread (reset);
        EXPECT_EQ (allocationsInReset, 0) << "allocations in reset";
    }
    else
    {
        reset();
    }

    double peak = 0.0;

    onAudioThread ([&]
    {
        for (int block = 0; block < 20; ++block)
        {
            in.fill (Input::silence, blockSize);
            runBlock (*target, in, out, blockSize, nullptr, 0, findings, "silence after the reset");

            for (int c = 0; c < out.numChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    peak = std::max (peak, (double) std::abs (out.channel (c)[i]));
        }
    });

    target->release();
    EXPECT_LE (peak, 1.0e-6) << "sound of the blocks before the reset";
    expectNoFindings (findings);
}

TEST_P (Stress, BlocksOnANewAudioThreadAllocateNothing)
{
    // The framework's VST2 client keeps its flag for parameter changes in storage that it
    // allocates on each thread's first change: once a thread, in code that is not ours.
    if (GetParam() == Format::vst2)
        GTEST_SKIP() << "the VST2 client allocates its per-thread flag on a thread's first parameter change";

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerThread = 16;
    const auto layout = target->layouts().front();
    const auto numParameters = target->numParameters();
    ASSERT_LE (numParameters, 64);
    watchdog().setStage (formatName (GetParam()) + ": blocks on new audio threads");

    ASSERT_TRUE (target->prepare (rate, blockSize, blockSize, layout));
    InputSignal in (layout.totalInputs(), blockSize, 13);
    OutputSignal out (layout.outputs, blockSize);
    std::array<float, 64> automation {};
    Findings findings;

    // the instance's first block, on the first audio thread, announces the latency
    onAudioThread ([&]
    {
        in.fill (Input::noise, blockSize);
        runBlock (*target, in, out, blockSize, automation.data(), numParameters, findings, "first block", false);
    });

    // Hosts move an instance between audio threads (a restarted device, a pool of workers),
    // and the plug-in's code meets each new thread in the middle of a block. Every block
    // changes every parameter, so the changes reach the audio path even where the host
    // also hands the values to the plug-in's controller on its message thread.
    for (int thread = 0; thread < 3; ++thread)
    {
        AudioThread newAudioThread;
        newAudioThread.run ([&]
        {
            for (int block = 0; block < blocksPerThread; ++block)
            {
                for (int p = 0; p < numParameters; ++p)
                    automation[(size_t) p] = (float) ((block * 7 + p * 3 + thread) % 16) / 15.0f;

                runBlock (*target, in, out, blockSize, automation.data(), numParameters, findings,
                          "thread " + std::to_string (thread + 1) + ", block " + std::to_string (block + 1));
            }

            target->endOfBlocks();
        }, [this] { target->idle(); });
    }

    target->release();
    expectNoFindings (findings);
}

TEST_P (Stress, StateAndEditorComeAndGoWhileAudioRunsOnAnotherThread)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto layout = target->layouts().front();
    const auto numParameters = target->numParameters();
    ASSERT_LE (numParameters, 64);

    ASSERT_TRUE (target->prepare (rate, blockSize, blockSize, layout));
    const auto defaults = target->saveState();
    ASSERT_FALSE (defaults.empty());

    watchdog().setStage (formatName (GetParam()) + ": state saved and restored while audio runs");

    std::atomic<bool> stop { false }, warmedUp { false };
    std::atomic<long long> blocksRun { 0 };
    Findings findings;

    // the audio thread of this test: blocks with automation, until the message thread is done
    std::thread audioThread ([&]
    {
        InputSignal in (layout.totalInputs(), blockSize, 3);
        OutputSignal out (layout.outputs, blockSize);
        std::minstd_rand random (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::array<float, 64> automation {};
        in.fill (Input::noise, blockSize);
        runBlock (*target, in, out, blockSize, automation.data(), numParameters, findings, "first block on the audio thread", false);
        warmedUp = true;

        while (! stop.load())
        {
            in.fill (Input::noise, blockSize);

            for (int p = 0; p < numParameters; ++p)
                automation[(size_t) p] = unit (random);

            runBlock (*target, in, out, blockSize, automation.data(), numParameters, findings, "while the state changes");
            ++blocksRun;
        }

        target->endOfBlocks();
    });

    while (! warmedUp.load())
        target->idle();

    // The message thread, here, loads state as a host's session code does and opens and
    // closes the editor (under a virtual display; without one the editor stays closed),
    // running the host's loop in between, for a while of audio.
    const auto withEditor = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds ((int) (1500 * StressOptions::scale()));
    int loads = 0, editorToggles = 0;

    while (std::chrono::steady_clock::now() < until)
    {
        const auto saved = target->saveState();
        EXPECT_FALSE (saved.empty());
        EXPECT_TRUE (target->loadState (loads % 2 == 0 ? saved : defaults));
        ++loads;
        watchdog().beat();
        target->idle();

        if (withEditor && loads % 50 == 0)
        {
            EXPECT_TRUE (target->toggleEditor());
            ++editorToggles;
        }
    }

    if (editorToggles % 2 == 1)
        EXPECT_TRUE (target->toggleEditor());

    stop = true;
    audioThread.join();
    target->release();

    std::printf ("[stress] %s: %d state loads and %d editor openings during %lld blocks\n", formatName (GetParam()).c_str(),
                 loads, (editorToggles + 1) / 2, blocksRun.load());
    EXPECT_GT (loads, 10);
    EXPECT_GT (blocksRun.load(), 10);
    expectNoFindings (findings);
}

INSTANTIATE_TEST_SUITE_P (Formats, Stress, ::testing::Values (Format::vst3, Format::vst2, Format::clap),
                          [] (const auto& info) { return formatName (info.param); });
