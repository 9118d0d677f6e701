// The CLAP module against the VST3 build: one program hosts the VST3 through the framework's
// hosting and opens PlinthVanta.clap through clap_entry alone, so the module's own copy of
// the framework stays inside the module. Both get the same input, parameters and transport.

#include "ClapTestHost.h"
#include "HostedPlugin.h"
#include "tests/support/MessageLoopTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 40;
constexpr double tempo = 120.0;

enum ParameterIndex
{
    lfoRate,
    lfoPhase,
    lfoWave,
    lfoSync,
    balance,
    tremolo,
    vibrato,
    panner,
    vanta,
    vantaSpeed,
    mix,
    bypass,
    numParameters
};

constexpr int numWaves = 10;

float waveValue (int index)
{
    return (float) ((double) index / (double) (numWaves - 1));
}

/** The CLAP value of a normalised value: whole steps for the wave list and the switches. */
double clapValueOf (int index, float normalised)
{
    if (index == lfoWave)
        return std::round ((double) normalised * (numWaves - 1));

    // a switch is on from half way, and a CLAP host sends it only as 0 or 1
    if (index == lfoSync || index == vanta || index == bypass)
        return normalised >= 0.5f ? 1.0 : 0.0;

    return (double) normalised;
}

/** What the VST3 side is told of the transport, matching clapPlayingTransport. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / rate);
        info.setPpqPosition ((double) samplePosition / rate * tempo / 60.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 samplePosition = 0;
};

float inputSample (int channel, int frame)
{
    // deterministic noise shaped into a few hundred hertz, full scale
    auto state = (uint32_t) (frame * 2654435761u + (uint32_t) channel * 40503u);
    state ^= state >> 13;
    state *= 0x5bd1e995u;
    state ^= state >> 15;
    return (float) ((double) (state & 0xffffff) / (double) 0xffffff * 1.6 - 0.8);
}

class ClapAgainstVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        vst3 = HostedPlugin::load (HostedPlugin::Format::vst3, PLINTH_VST3_PATH, rate, blockSize, error);
        ASSERT_NE (vst3, nullptr) << error;

        module = std::make_unique<ClapModule> (PLINTH_CLAP_MODULE);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        clap = std::make_unique<ClapInstance> (*module, host, "com.Brightmoss.PlinthVanta");
        ASSERT_TRUE (*clap);
        ASSERT_TRUE ((*clap)->init (clap->get()));

        clapParams = clap->extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        ASSERT_EQ (clapParams->count (clap->get()), (uint32_t) numParameters);

        for (uint32_t i = 0; i < numParameters; ++i)
        {
            clap_param_info_t info {};
            clapParams->get_info (clap->get(), i, &info);
            clapIds.push_back (info.id);
            ASSERT_EQ (juce::String (info.name), vst3->getParameters()[(int) i]->getName (100));
        }
    }

    void TearDown() override
    {
        clap.reset();
        module.reset();
        vst3.reset();
    }

    void setBoth (int index, float normalised, ClapInputEvents& events)
    {
        vst3->getParameters()[index]->setValueNotifyingHost (normalised);
        events.addParameterValue (clapIds[(size_t) index], clapValueOf (index, normalised));
    }

    std::unique_ptr<juce::AudioPluginInstance> vst3;
    std::unique_ptr<ClapModule> module;
    ClapTestHost host;
    std::unique_ptr<ClapInstance> clap;
    const clap_plugin_params_t* clapParams = nullptr;
    std::vector<clap_id> clapIds;
};

TEST_F (ClapAgainstVst3, ShowTheSameParameterTexts)
{
    const float values[] = { 0.0f, 0.1f, 0.25f, 0.5f, 0.6666667f, 0.75f, 0.999f, 1.0f };

    for (int index = 0; index < numParameters; ++index)
        for (auto value : values)
        {
            const auto normalised = index == lfoWave ? waveValue ((int) std::round (value * (numWaves - 1))) : value;
            char text[256] {};
            ASSERT_TRUE (clapParams->value_to_text (clap->get(), clapIds[(size_t) index], clapValueOf (index, normalised),
                                                    text, sizeof (text)));
            EXPECT_EQ (juce::String::fromUTF8 (text), vst3->getParameters()[index]->getText (normalised, 256))
                << vst3->getParameters()[index]->getName (100) << " at " << normalised;
        }
}

TEST_F (ClapAgainstVst3, ProcessTheSameInputToTheSameOutput)
{
    // "Mix" at 0 leaves out the drift's random gain; the rest are fixed, deterministic settings.
    ClapInputEvents settings;
    setBoth (mix, 0.0f, settings);
    setBoth (lfoSync, 0.0f, settings);
    setBoth (lfoRate, 0.55f, settings);
    setBoth (lfoPhase, 0.125f, settings);
    setBoth (lfoWave, waveValue (1), settings);
    setBoth (balance, 0.2f, settings);
    setBoth (tremolo, 0.6f, settings);
    setBoth (vibrato, 0.4f, settings);
    setBoth (panner, 0.3f, settings);
    setBoth (vantaSpeed, 0.1f, settings);
    ClapOutputEvents ignored;
    clapParams->flush (clap->get(), settings.get(), ignored.get());

    FixedPlayHead playHead;
    vst3->setPlayHead (&playHead);
    vst3->prepareToPlay (rate, blockSize);
    ASSERT_TRUE ((*clap)->activate (clap->get(), rate, 1, blockSize));
    {
        const ClapTestHost::AudioThreadScope audioThread;
        ASSERT_TRUE ((*clap)->start_processing (clap->get()));
    }

    const auto vst3Channels = juce::jmax (vst3->getTotalNumInputChannels(), vst3->getTotalNumOutputChannels());
    ASSERT_GE (vst3Channels, 2);
    juce::AudioBuffer<float> vst3Buffer (vst3Channels, blockSize);
    juce::MidiBuffer midi;
    ClapAudioPorts clapInputs ({ 2, 2 }, blockSize), clapOutputs ({ 2 }, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        ClapInputEvents events;

        // the effect's own bypass crossfades out and back, and the rate moves
        if (block == 10)
            setBoth (bypass, 0.0f, events);
        if (block == 15)
            setBoth (lfoRate, 0.3f, events);
        if (block == 25)
            setBoth (bypass, 1.0f, events);
        if (block == 30)
            setBoth (vanta, 0.0f, events);

        vst3Buffer.clear();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = inputSample (c, block * blockSize + i);
                vst3Buffer.setSample (c, i, x);
                clapInputs.channel (0, (size_t) c)[i] = x;
                clapInputs.channel (1, (size_t) c)[i] = 0.0f;
            }

        playHead.samplePosition = (juce::int64) block * blockSize;
        vst3->processBlock (vst3Buffer, midi);

        const auto transport = clapPlayingTransport (tempo, (double) block * blockSize / rate);
        ClapOutputEvents out;
        ASSERT_EQ (processClapBlock (clap->get(), clapInputs, clapOutputs, blockSize, events, out, &transport,
                                     (int64_t) block * blockSize),
                   CLAP_PROCESS_CONTINUE);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (clapOutputs.channel (0, (size_t) c)[i], vst3Buffer.getSample (c, i))
                    << "block " << block << " channel " << c << " sample " << i;
    }

    for (int index = 0; index < numParameters; ++index)
    {
        double value = -1.0;
        ASSERT_TRUE (clapParams->get_value (clap->get(), clapIds[(size_t) index], &value));
        EXPECT_EQ (value, clapValueOf (index, vst3->getParameters()[index]->getValue()))
            << vst3->getParameters()[index]->getName (100);
    }

    // the VST3 side's latency change reaches its host through the message loop
    EXPECT_TRUE (messageloop::pumpUntil ([this] { return vst3->getLatencySamples() != 0; }))
        << "waited 10 s for the VST3 host to hear of the latency";

    {
        const ClapTestHost::AudioThreadScope audioThread;
        (*clap)->stop_processing (clap->get());
    }
    (*clap)->deactivate (clap->get());
    vst3->releaseResources();

    // the CLAP side tells its latency once the restart it asked for deactivated it
    const auto* latency = clap->extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    EXPECT_EQ ((int) latency->get (clap->get()), vst3->getLatencySamples());
}
} // namespace
