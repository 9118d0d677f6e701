// The plug-in against a peer that Linux users already have, both loaded the way a DAW loads
// them (the built VST3 through the framework's plug-in formats, the peer through its LV2
// host), in one process and one run. Each iteration processes one block with each of them,
// in alternating order, and times the two calls apart, so that the load of the machine
// falls on both alike. Reported per stereo frame at 48 kHz: plinth_ns, peer_ns and their
// ratio. On a loaded machine the instructions are the steadier measure: run it under
// valgrind --tool=callgrind with --toggle-collect='juce::VST3PluginInstance::processBlock(*'
// (the plug-in, its format wrapper included) or with
// --toggle-collect='juce::lv2_host::LV2AudioPluginInstance::processBlock(*' (the peer), and
// divide by the block size times the calls that callgrind lists.

#include "tests/hosting/HostedPlugin.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr const char* peerUri = "http://calf.sourceforge.net/plugins/Pulsator";

// A transport that plays at 120 bpm and moves on with every block.
struct PlayingHead : juce::AudioPlayHead
{
    double timeInSeconds = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        info.setTimeInSeconds (timeInSeconds);
        info.setTimeInSamples ((juce::int64) (timeInSeconds * sampleRate));
        info.setPpqPosition (timeInSeconds * 2.0);
        info.setIsPlaying (true);
        return info;
    }
};

void fillSignal (juce::AudioBuffer<float>& buffer, int offset)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.6f * std::sin (0.013f * (float) (i + offset + 101 * c)));
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

struct Contender
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
    double seconds = 0.0;

    double processOnce()
    {
        buffer.makeCopyOf (input, true);
        const auto start = std::chrono::steady_clock::now();
        plugin->processBlock (buffer, midi);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return elapsed;
    }
};

// Tremolo, Vibrato and Panner at 1, everything else at its default (synced 1/8, "Vanta"
// running), with the side chain enabled and fed.
std::unique_ptr<juce::AudioPluginInstance> loadPlinth (int wave, int blockSize, juce::String& error)
{
    auto plugin = HostedPlugin::load (HostedPlugin::Format::vst3, PLINTH_VST3_PATH, sampleRate, blockSize, error);

    if (plugin == nullptr)
        return {};

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };

    if (! plugin->setBusesLayout (layout))
    {
        error = "the side chain layout was refused";
        return {};
    }

    for (const auto* name : { "Tremolo", "Vibrato", "Panner" })
        if (auto* parameter = parameterNamed (*plugin, name))
            parameter->setValue (1.0f);

    if (auto* parameter = parameterNamed (*plugin, "LFO Wave"))
        parameter->setValue ((float) wave / 9.0f);

    return plugin;
}

// The peer at full modulation depth, its other settings at their defaults.
std::unique_ptr<juce::AudioPluginInstance> loadPeer (int blockSize, juce::String& error)
{
    auto plugin = HostedPlugin::load (HostedPlugin::Format::lv2, peerUri, sampleRate, blockSize, error);

    if (plugin == nullptr)
        return {};

    if (juce::SystemStats::getEnvironmentVariable ("PLINTH_LIST_PEER_PARAMETERS", {}).isNotEmpty())
        for (auto* parameter : plugin->getParameters())
            std::cerr << parameter->getName (64) << " = " << parameter->getCurrentValueAsText() << "\n";

    if (auto* amount = parameterNamed (*plugin, "Modulation"))
        amount->setValue (1.0f);

    return plugin;
}

// Arguments: wave index (0 SINE, 7 EXP UP), block size.
void hostedRace (benchmark::State& state)
{
    const auto wave = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    juce::String error;
    Contender plinth, peer;
    plinth.plugin = loadPlinth (wave, blockSize, error);

    if (plinth.plugin != nullptr)
        peer.plugin = loadPeer (blockSize, error);

    if (plinth.plugin == nullptr || peer.plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    PlayingHead head;

    for (auto* contender : { &plinth, &peer })
    {
        contender->plugin->setPlayHead (&head);
        contender->plugin->prepareToPlay (sampleRate, blockSize);
        const auto channels = juce::jmax (contender->plugin->getTotalNumInputChannels(),
                                          contender->plugin->getTotalNumOutputChannels());
        contender->input.setSize (channels, blockSize);
        contender->buffer.setSize (channels, blockSize);
        fillSignal (contender->input, 0);
    }

    // a second of audio first: the parameters arrive, the glides settle
    for (int block = 0; block < (int) sampleRate / blockSize + 1; ++block)
    {
        plinth.processOnce();
        peer.processOnce();
        head.timeInSeconds += blockSize / sampleRate;
    }

    plinth.seconds = peer.seconds = 0.0;
    bool plinthFirst = true;

    for (auto _ : state)
    {
        auto& first = plinthFirst ? plinth : peer;
        auto& second = plinthFirst ? peer : plinth;
        const auto a = first.processOnce();
        const auto b = second.processOnce();
        first.seconds += a;
        second.seconds += b;
        state.SetIterationTime (a + b);
        head.timeInSeconds += blockSize / sampleRate;
        plinthFirst = ! plinthFirst;
    }

    const auto frames = (double) state.iterations() * blockSize;
    state.counters["plinth_ns"] = 1.0e9 * plinth.seconds / frames;
    state.counters["peer_ns"] = 1.0e9 * peer.seconds / frames;
    state.counters["ratio"] = plinth.seconds / peer.seconds;

    for (auto* contender : { &plinth, &peer })
    {
        contender->plugin->releaseResources();
        contender->plugin->setPlayHead (nullptr);
    }
}
} // namespace

BENCHMARK (hostedRace)
    ->ArgNames ({ "wave", "block" })
    ->Args ({ 0, 512 })
    ->Args ({ 7, 512 })
    ->Args ({ 0, 64 })
    ->Args ({ 7, 64 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // the plug-in reads its settings and would start its news check: a scratch home, offline
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plinth-hosted-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("PLINTH_TEST_ISOLATED", "1", 1);

    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
