#include "plugin/dsp/AddStereoBuffer.h"
#include "plugin/dsp/DriftStage.h"
#include "plugin/dsp/DryDelayLine.h"
#include "plugin/dsp/LfoShapeGenerator.h"
#include "plugin/dsp/ModulatedDelay.h"
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/dsp/SoftBypass.h"
#include "plugin/dsp/SpinLfo.h"
#include "plugin/dsp/WavetableLfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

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
// full depth and the oscillators running; arguments: block size, wave index.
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
// Per-sample calls of the units.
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

// The crossfade over a block of 512 stereo frames, per frame: both fades and the sum.
static void softBypassCrossfade (benchmark::State& state)
{
    SoftBypass bypass;
    bypass.prepareSoftBypass (48000.0, 20.0);
    juce::AudioBuffer<float> wet (2, 512), dry (2, 512);
    fillSignal (wet);
    fillSignal (dry);

    for (auto _ : state)
    {
        bypass.wetOut.gain = 1.0f;
        bypass.dryIn.gain = 0.0f;
        bypass.wetOut.applyGainRamp (wet, 512);
        bypass.dryIn.applyGainRamp (dry, 512);
        addStereoBuffer (wet, dry, 512);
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
