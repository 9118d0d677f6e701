#include "plugin/dsp/AddStereoBuffer.h"
#include "plugin/dsp/DriftStage.h"
#include "plugin/dsp/DryDelayLine.h"
#include "plugin/dsp/LfoShapeGenerator.h"
#include "plugin/dsp/ModulatedDelay.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/dsp/SoftBypass.h"
#include "plugin/dsp/SpinLfo.h"
#include "plugin/dsp/WavetableLfo.h"

#include "plugin/dsp/LfoOutputStage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The processor's processBlock and the units' steps, in process. Times are per stereo frame
// (per_frame) at 48 kHz. This machine is shared: compare builds by the instructions that
// callgrind counts in processBlock, divided by the frames processed, e.g.
//     valgrind --tool=callgrind --toggle-collect='PlinthVantaProcessor::processBlock(*' \
//         build/bench/PlinthVantaBench --benchmark_filter='processBlockFullDepth/block:512/wave:0$'
// and the calls to processBlock that the output lists (warm-up blocks included).

namespace
{
// The processor reads its settings and would start its news check: both go to a scratch
// home and stay off the network.
void isolateFromTheMachine()
{
    static const bool done = []
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("PLINTH_TEST_ISOLATED", "1", 1);
        return true;
    }();
    juce::ignoreUnused (done);

    static juce::ScopedJuceInitialiser_GUI framework;
}

std::unique_ptr<PlinthVantaProcessor> fullDepthProcessor (int blockSize, int wave)
{
    isolateFromTheMachine();
    auto processor = std::make_unique<PlinthVantaProcessor>();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);

    processor->lfoSync->setValueNotifyingHost (0.0f);
    processor->lfoRate->setValueNotifyingHost (0.5f); // 4.47 Hz
    processor->lfoWave->setValueNotifyingHost ((float) wave / 9.0f);
    processor->tremolo->setValueNotifyingHost (1.0f);
    processor->vibrato->setValueNotifyingHost (1.0f);
    processor->panner->setValueNotifyingHost (1.0f);
    processor->vanta->setValueNotifyingHost (1.0f);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

// A transport that plays at 120 bpm and moves on by the block that it is asked for.
struct PlayingHead : juce::AudioPlayHead
{
    double timeInSeconds = 0.0;
    double blockSeconds = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeInSeconds (timeInSeconds);
        info.setIsPlaying (true);
        const_cast<PlayingHead*> (this)->timeInSeconds += blockSeconds;
        return info;
    }
};

// As a user first runs it: defaults (synced 1/8, "Vanta" on), the three depths at 1, the
// transport playing.
std::unique_ptr<PlinthVantaProcessor> synchronisedProcessor (int blockSize, int wave, PlayingHead& head)
{
    isolateFromTheMachine();
    auto processor = std::make_unique<PlinthVantaProcessor>();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);

    processor->lfoWave->setValueNotifyingHost ((float) wave / 9.0f);
    processor->tremolo->setValueNotifyingHost (1.0f);
    processor->vibrato->setValueNotifyingHost (1.0f);
    processor->panner->setValueNotifyingHost (1.0f);
    head.blockSeconds = blockSize / 48000.0;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

void fillSignal (juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.7f * std::sin (0.013f * (float) (i + 101 * c)));
}

void perFrame (benchmark::State& state, int64_t frames)
{
    state.SetItemsProcessed (frames);
    state.counters["per_frame"] = benchmark::Counter ((double) frames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Processes blocks of blockSize past the start-up glides, then measures them; the host's
// copy of its input into the block counts in (a few nanoseconds per block).
void measureBlocks (benchmark::State& state, juce::AudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> input (4, blockSize), buffer (4, blockSize);
    juce::MidiBuffer midi;
    fillSignal (input);

    for (int i = 0; i < 48000 / blockSize + 1; ++i)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    perFrame (state, (int64_t) state.iterations() * blockSize);
}
} // namespace

// processBlock at 48 kHz, stereo in and out with a stereo side chain, all three effects at
// full depth, a free rate of 4.47 Hz and the oscillators running, past the start-up glides;
// arguments: block size, wave index (0 SINE, 7 EXP UP, 9 S&H).
static void processBlockFullDepth (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto processor = fullDepthProcessor (blockSize, (int) state.range (1));
    measureBlocks (state, *processor, blockSize);
}
BENCHMARK (processBlockFullDepth)
    ->ArgNames ({ "block", "wave" })
    ->Args ({ 64, 0 })
    ->Args ({ 128, 0 })
    ->Args ({ 256, 0 })
    ->Args ({ 512, 0 })
    ->Args ({ 4096, 0 })
    ->Args ({ 512, 7 })
    ->Args ({ 512, 9 });

// The same with the defaults, synced and playing; arguments: block size, wave index.
static void processBlockSyncedPlaying (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    PlayingHead head;
    auto processor = synchronisedProcessor (blockSize, (int) state.range (1), head);
    measureBlocks (state, *processor, blockSize);
    processor->setPlayHead (nullptr);
}
BENCHMARK (processBlockSyncedPlaying)
    ->ArgNames ({ "block", "wave" })
    ->Args ({ 64, 0 })
    ->Args ({ 512, 0 })
    ->Args ({ 64, 7 })
    ->Args ({ 512, 7 });

//==============================================================================
// The units, per sample and in the blocks the engine runs them in.
static void spinLfoNextSpinValue (benchmark::State& state)
{
    SpinLfo spin;
    spin.prepareSpinLfo (48000.0, true);
    spin.setLfoWave ((int) state.range (0));
    spin.speedTarget = 4.47;

    for (auto _ : state)
        benchmark::DoNotOptimize (spin.nextSpinValue());

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (spinLfoNextSpinValue)->ArgName ("wave")->DenseRange (0, 9);

// The tremolo's oscillator over blocks of 512 with the vibrato's and the pan's outputs
// following it, as the engine runs it; argument: wave index.
static void spinLfoProcessBlockWithFollowers (benchmark::State& state)
{
    SpinLfo spin;
    LfoOutputStage vibrato, pan;
    spin.prepareSpinLfo (48000.0, true);
    spin.setLfoWave ((int) state.range (0));
    spin.speedTarget = 4.47;

    for (auto* output : { &vibrato, &pan })
        output->prepare (48000.0);

    std::vector<float> o (512), v (512), a (512);

    for (auto _ : state)
    {
        spin.processBlock (o.data(), { { vibrato, v.data() }, { pan, a.data() } }, 512);
        benchmark::DoNotOptimize (o.data());
    }

    perFrame (state, (int64_t) state.iterations() * 512);
}
BENCHMARK (spinLfoProcessBlockWithFollowers)->ArgName ("wave")->Arg (0)->Arg (7);

static void lfoShapeGeneratorNextShapeValue (benchmark::State& state)
{
    LfoShapeGenerator generator;
    generator.prepareShapeGenerator (48000.0);
    generator.setShapeWave ((int) state.range (0));
    generator.setShapeFrequency (4.47);

    for (auto _ : state)
        benchmark::DoNotOptimize (generator.nextShapeValue());

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (lfoShapeGeneratorNextShapeValue)->ArgName ("wave")->Arg (0)->Arg (7)->Arg (10);

static void wavetableLfoNextValue (benchmark::State& state)
{
    WavetableLfo lfo;
    lfo.prepareWavetableLfo (48000.0);
    lfo.setWavetableRate (3.3f);

    for (auto _ : state)
        benchmark::DoNotOptimize (lfo.nextWavetableValue());

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (wavetableLfoNextValue);

static void driftStageProcess (benchmark::State& state)
{
    DriftStage stage;
    stage.prepareDriftModulator (48000.0);
    float left = 0.5f, right = -0.5f;

    for (auto _ : state)
    {
        left = 0.5f;
        right = -0.5f;
        stage.processDriftModulator (left, right);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (driftStageProcess);

// The four drift gains of the main and the side path in lanes, over blocks of 512.
static void driftFillGainsOfBothPaths (benchmark::State& state)
{
    DriftModulator main, side;
    main.prepareDriftModulator (48000.0);
    side.prepareDriftModulator (48000.0);
    std::vector<FloatLanes> gains (512);

    for (auto _ : state)
    {
        DriftModulator::fillGains (main, side, gains.data(), 512);
        benchmark::DoNotOptimize (gains.data());
    }

    perFrame (state, (int64_t) state.iterations() * 512);
}
BENCHMARK (driftFillGainsOfBothPaths);

static void modulatedDelayProcess (benchmark::State& state)
{
    ModulatedDelay delay;
    delay.prepareModulatedDelay (48000.0);
    float left = 0.0f, right = 0.0f, lfo = 0.0f;

    for (auto _ : state)
    {
        lfo = lfo >= 1.0f ? 0.0f : lfo + 0.001f;
        delay.processModulatedDelay (left, right, lfo);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (modulatedDelayProcess);

// The vibrato of one path as the engine runs it: a block's read positions, then each
// sample's pair of channels through the line.
static void modulatedDelayBlockOfPairs (benchmark::State& state)
{
    ModulatedDelay delay;
    delay.prepareModulatedDelay (48000.0);
    std::vector<float> lfo (512), positions (512);

    for (size_t i = 0; i < lfo.size(); ++i)
        lfo[i] = 0.5f + 0.5f * std::sin (0.01f * (float) i);

    auto input = DoublePair::of (0.25, -0.25);

    for (auto _ : state)
    {
        delay.fillReadPositions (lfo.data(), positions.data(), 512);

        for (int i = 0; i < 512; ++i)
            input = delay.processAtReadPosition (input, positions[(size_t) i]);

        benchmark::DoNotOptimize (input);
    }

    perFrame (state, (int64_t) state.iterations() * 512);
}
BENCHMARK (modulatedDelayBlockOfPairs);

static void dryDelayLineProcess (benchmark::State& state)
{
    DryDelayLine line;
    line.setDryDelayTarget();
    float left = 0.25f, right = -0.25f;

    for (auto _ : state)
    {
        line.processDryDelay (left, right);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }

    perFrame (state, (int64_t) state.iterations());
}
BENCHMARK (dryDelayLineProcess);

static void dryDelayLineBlock (benchmark::State& state)
{
    DryDelayLine line;
    line.setDryDelayTarget();
    std::vector<float> left (512, 0.25f), right (512, -0.25f);

    for (auto _ : state)
    {
        line.processDryDelay (left.data(), right.data(), 512);
        benchmark::DoNotOptimize (left.data());
    }

    perFrame (state, (int64_t) state.iterations() * 512);
}
BENCHMARK (dryDelayLineBlock);

// The crossfade over a block of 512 stereo frames, per frame: both fades and the sum.
static void softBypassCrossfade (benchmark::State& state)
{
    SoftBypass bypass;
    bypass.prepareSoftBypass (48000.0, 20.0);
    bypass.switchSoftBypass (true);
    juce::AudioBuffer<float> wet (2, 512), dry (2, 512);
    fillSignal (wet);
    fillSignal (dry);

    for (auto _ : state)
    {
        // every block starts the fade again, so that it never ends
        bypass.wetOut.gain = 1.0f;
        bypass.dryIn.gain = 0.0f;
        bypass.process (wet, dry, 512);
        benchmark::DoNotOptimize (wet.getReadPointer (0));
    }

    perFrame (state, (int64_t) state.iterations() * 512);
}
BENCHMARK (softBypassCrossfade);

// Blocks of 64 on a processor prepared for 512 (hosts often prepare for more than they pass).
static void processBlockShorterThanPrepared (benchmark::State& state)
{
    auto processor = fullDepthProcessor (512, 0);
    measureBlocks (state, *processor, (int) state.range (0));
}
BENCHMARK (processBlockShorterThanPrepared)->ArgName ("block")->Arg (64);
