/*
 * Loads the built VST3 and VST2 plug-ins the way a host does and checks what that host can see:
 * description, parameters, programs, bus layouts, state, latency and sound. The tests are
 * parameterised by format, and the fixture loads a new instance before each test, so no parameter
 * change carries over to the next. The tests of sound use a derived fixture that feeds a numbered
 * signal through the plug-in block by block and compares output samples with the same signal by
 * index. There, prepare() has to come before the first block, because it also gives the shared
 * buffer its size. Parameters are addressed by position, so the table of expected parameters and
 * the index constants must keep the plug-in's own order.
 */
#include "HostedPlugin.h"
#include "tests/support/MessageLoopTestSupport.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Format = HostedPlugin::Format;
using Set = juce::AudioChannelSet;

// The paths are macros supplied by the build. A format other than VST3 gets the VST2 path, so a
// third format would need its own case here.
juce::String pathOf (Format format)
{
    return format == Format::vst3 ? PLINTH_VST3_PATH : PLINTH_VST2_PATH;
}

struct ExpectedParameter
{
    const char* name;
    const char* id;
    const char* defaultText;
};

// The position in this list is the parameter's index in the plug-in, and for VST2 it is its ID as
// well. The texts are UTF-8: the two escaped bytes after the 0 of "LFO Phase" are the degree sign.
// "Bypass" reads "on" by default while the effect is heard; setting it to 0 is what lets the input
// through.
const std::vector<ExpectedParameter> expectedParameters {
    { "LFO Rate", "LFORate", "1/8" },     { "LFO Phase", "LFOPhase", "0\xc2\xb0" }, { "LFO Wave", "LFOWave", "SINE" },
    { "LFO Sync", "LFOSync", "on" },      { "Balance", "Balance", "50%" },          { "Tremolo", "Tremolo", "100%" },
    { "Vibrato", "Vibrato", "100%" },     { "Panner", "Panner", "0%" },             { "Vanta", "Vanta", "Start" },
    { "Vanta Speed", "VantaSpeed", "2.50sec" }, { "Mix", "Mix", "100%" },           { "Bypass", "Bypass", "on" },
};

// The VST3 client names each parameter by a hash of its ID, with the sign bit cleared.
juce::String vst3IdOf (const char* id)
{
    // The cast to unsigned comes before the mask, so the text is a decimal number without a minus
    // sign: a hash of -1 is 0xffffffff, becomes 0x7fffffff and gives "2147483647".
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}

juce::AudioProcessor::BusesLayout layoutOf (Set in, Set out, Set side)
{
    juce::AudioProcessor::BusesLayout layout;
    // The order is the plug-in's bus order: the main input first, then the side chain. A disabled
    // side chain stays in the list as a bus with no channels.
    layout.inputBuses = { in, side };
    layout.outputBuses = { out };
    return layout;
}

// The samples lie from -0.25 up to just below 0.25. The same seed gives the same noise again, so a
// failure can be repeated.
void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
}
} // namespace

class Hosting : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, 512, error);
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // the plug-in without checking it for null.
        ASSERT_NE (plugin, nullptr) << error;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (Hosting, DescribesItselfAsPlinthVanta)
{
    auto types = HostedPlugin::scan (GetParam(), pathOf (GetParam()));
    // Has to be fatal, since the next line takes the first entry.
    ASSERT_EQ (types.size(), 1);
    const auto& description = *types[0];

    EXPECT_EQ (description.manufacturerName, "Brightmoss");
    EXPECT_FALSE (description.isInstrument);

    if (GetParam() == Format::vst2)
    {
        // a VST2 host takes the file name as the name and shows the plug-in's own as the description
        EXPECT_EQ (description.name, "PlinthVanta");
        EXPECT_EQ (description.descriptiveName, "Plinth Vanta");
        EXPECT_EQ (description.version, "1.2.0.0");
        EXPECT_EQ (description.uniqueId, 0x7056376E);
    }
    else
    {
        EXPECT_EQ (description.name, "Plinth Vanta");
        EXPECT_EQ (description.version, "1.2.0");
        EXPECT_EQ (description.category, "Fx|Modulation");
    }

    EXPECT_EQ (plugin->getName(), "Plinth Vanta");
}

TEST_P (Hosting, ShowsTheTwelveParametersWithNamesIdsAndDefaultTexts)
{
    const auto& parameters = plugin->getParameters();
    const auto isVst3 = GetParam() == Format::vst3;

    // the VST3 client adds the host's own bypass after the twelve
    ASSERT_EQ (parameters.size(), (int) expectedParameters.size() + (isVst3 ? 1 : 0));

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[(int) i];
        EXPECT_EQ (parameter->getName (100), expected.name);
        // a VST2 plug-in only shows the text of its current value, which is the default here
        const auto defaultText = isVst3 ? parameter->getText (parameter->getDefaultValue(), 100)
                                        : parameter->getCurrentValueAsText();
        // Without the UTF-8 wrapper the degree sign's bytes would not be read as one character.
        EXPECT_EQ (defaultText, juce::String (juce::CharPointer_UTF8 (expected.defaultText))) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;

        // The host's parameters are reached through a base class without IDs; the cast gives null
        // for a parameter that has none.
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), isVst3 ? vst3IdOf (expected.id) : juce::String ((int) i)) << expected.name;
    }

    if (isVst3)
    {
        auto* hostBypass = parameters.getLast();
        // A VST3 thus shows two parameters named "Bypass": the plug-in's own at index 11 and the
        // host's at index 12. Only the second is the one the host treats as its bypass.
        EXPECT_EQ (hostBypass->getName (100), "Bypass");
        EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (hostBypass)->getParameterID(), juce::String (0x62797073));
        EXPECT_EQ (plugin->getBypassParameter(), hostBypass);
    }
}

namespace
{
/** The names of every program the VST3 lists in its program lists, as a VST3 host or the
    SDK's validator reads them through the unit interface. (The framework's own host shows a
    VST3's programs only when it has a program-change parameter, which one program needs not.) */
struct Vst3ProgramLists : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IUnitInfo* units = nullptr;

        // Leaving early keeps the list of names empty, and the test then fails on its count of
        // one.
        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
            || units == nullptr)
            return;

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};
            ASSERT_EQ (units->getProgramListInfo (list, info), Steinberg::kResultOk);

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};
                EXPECT_EQ (units->getProgramName (info.id, program, name), Steinberg::kResultOk);
                // The SDK's 16-bit character type differs from the one JUCE reads UTF-16 through,
                // hence the cast; the text ends at its terminating zero.
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }

        // A successful queryInterface hands over a reference, which is given back here.
        units->release();
    }

    juce::StringArray names;
};

/** Every parameter's value. */
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    // The order is that of the parameters, and a VST3's host bypass is included, so comparing two
    // such lists shows a change in any of them.
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}
} // namespace

TEST_P (Hosting, OffersOneNamedProgramThatChangesNothing)
{
    juce::StringArray names;

    if (GetParam() == Format::vst3)
    {
        Vst3ProgramLists lists;
        plugin->getExtensions (lists);
        names = lists.names;
    }
    else
    {
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            names.add (plugin->getProgramName (i));

        EXPECT_EQ (plugin->getProgramName (plugin->getCurrentProgram()), names[0]);
    }

    ASSERT_EQ (names.size(), 1);
    EXPECT_EQ (names[0], "Default");

    // choosing it is no preset load: every value stays
    plugin->getParameters()[10]->setValueNotifyingHost (0.25f);
    plugin->getParameters()[2]->setValueNotifyingHost (1.0f);
    // Mix, 100% by default, now stands at 0.25, so a program change that restored defaults would
    // show in the comparison below.
    const auto before = valuesOf (*plugin);

    if (GetParam() == Format::vst2)
    {
        // the framework's host skips choosing the program that is current; a host may not
        auto* effect = static_cast<AEffect*> (plugin->getPlatformSpecificData());
        // Goes straight to the plug-in's dispatcher; the program number is the fourth argument,
        // here 0.
        effect->dispatcher (effect, effSetProgram, 0, 0, nullptr, 0.0f);
        EXPECT_EQ (effect->dispatcher (effect, effGetProgram, 0, 0, nullptr, 0.0f), 0);
    }

    plugin->setCurrentProgram (0);
    EXPECT_EQ (valuesOf (*plugin), before);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_P (Hosting, AcceptsTheSupportedBusLayoutsAndRefusesStereoToMono)
{
    if (GetParam() == Format::vst2)
    {
        // a VST2 host sees one fixed channel count: the main pair and the side-chain pair in
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono(), Set::stereo())));
        // The remaining checks negotiate layouts, which a VST2 with its fixed channel count does
        // not offer.
        return;
    }

    for (auto side : { Set::disabled(), Set::mono(), Set::stereo() })
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono(), side))) << side.getDescription();
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo(), side))) << side.getDescription();
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo(), side))) << side.getDescription();
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono(), side))) << side.getDescription();
    }

    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::stereo(), Set::stereo())));
    // Two main channels and two of the side chain make 4; in the next layout the disabled side
    // chain adds none, which leaves 1.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::stereo(), Set::disabled())));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_P (Hosting, ProcessesBlocks)
{
    plugin->prepareToPlay (48000.0, 512);
    // Blocks are processed in place, so the buffer must hold the larger side: 4 channels in and 2
    // out need 4.
    const auto channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        // The block number is the seed, so each block brings different noise, and the input
        // overwrites the output left from the block before.
        fillWithNoise (buffer, block);
        plugin->processBlock (buffer, midi);

        for (int channel = 0; channel < plugin->getTotalNumOutputChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

    plugin->releaseResources();
}

TEST_P (Hosting, StateRoundTripsIntoAFreshInstance)
{
    // every parameter away from its default, "Bypass" and "Vanta" included
    const std::vector<std::pair<int, float>> changes { { 0, 0.25f }, { 1, 0.125f }, { 2, 1.0f }, { 3, 0.0f },
                                                       { 4, 0.75f }, { 5, 0.375f }, { 6, 0.625f }, { 7, 0.5f },
                                                       { 8, 0.0f }, { 9, 0.875f }, { 10, 0.125f }, { 11, 0.0f } };

    for (auto [index, value] : changes)
        plugin->getParameters()[index]->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // Stops an empty or nearly empty state before it is loaded into the second instance.
    ASSERT_GT (state.getSize(), 8u);

    juce::String error;
    // The new instance starts from the defaults, so the changed values can reach it only through
    // the state.
    auto fresh = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, 512, error);
    ASSERT_NE (fresh, nullptr) << error;
    fresh->setStateInformation (state.getData(), (int) state.getSize());

    // The comparison is with the first instance and not with the list above, so a value that the
    // plug-in rounds when it is set does not count as a failure. The VST3 host's own bypass, after
    // the twelve, is left out.
    for (size_t i = 0; i < expectedParameters.size(); ++i)
        EXPECT_NEAR (fresh->getParameters()[(int) i]->getValue(), plugin->getParameters()[(int) i]->getValue(), 1.0e-6f)
            << expectedParameters[i].name;
}

namespace
{
// A signal without repeats, so that a delay shows as an exact shift.
float signalAt (int i) { return (float) ((i * 7919) % 1000) / 1000.0f - 0.5f; }

// Gives the plug-in a tempo but no song position, with the transport stopped, so a synced rate has
// to come from the tempo alone.
struct TempoPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (false);
        return info;
    }
};

// These are positions in expectedParameters and must change along with it.
constexpr int effectParameterMix = 10, effectParameterBypass = 11, effectParameterRate = 0, effectParameterSync = 3;
} // namespace

class HostedEffect : public Hosting
{
protected:
    static constexpr int blockSize = 512;

    void prepare()
    {
        plugin->prepareToPlay (48000.0, blockSize);
        // Makes room for the side chain's channels too, since they are part of the same buffer.
        buffer.setSize (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    }

    // One block of the test signal (channel 1 inverted); returns the index of its first sample.
    int runBlock()
    {
        // The counter runs on across blocks, so the signal has no seam: the first two calls return
        // 0 and 512. The input is written anew each time because the buffer comes back holding the
        // output. On a VST2 the side chain's channels carry the signal as well.
        const auto first = sample;

        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, (channel % 2 == 0 ? 1.0f : -1.0f) * signalAt (first + i));

        sample += blockSize;
        plugin->processBlock (buffer, midi);
        return first;
    }

    void setParameter (int index, float value) { plugin->getParameters()[index]->setValueNotifyingHost (value); }

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int sample = 0;
};

TEST_P (HostedEffect, ReportsALatencyOfThreeSamplesAfterTheFirstBlock)
{
    prepare();
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    runBlock();

    // the host hears of the new latency through its message loop
    EXPECT_TRUE (messageloop::pumpUntil ([this] { return plugin->getLatencySamples() != 0; }))
        << "waited 10 s for the host to hear of the latency";
    // The wait above ends at any value other than 0; this line demands the exact one.
    EXPECT_EQ (plugin->getLatencySamples(), 3);
    plugin->releaseResources();
}

TEST_P (HostedEffect, MixZeroGivesTheInputDelayedByExactlyThreeSamples)
{
    setParameter (effectParameterMix, 0.0f);
    prepare();
    runBlock(); // the dry copy's delay glides to 3 samples over its first 441 samples

    for (int block = 0; block < 8; ++block)
    {
        const auto first = runBlock();

        for (int i = 0; i < blockSize; ++i)
        {
            // Exact equality is possible because the delay is a whole number of samples. The first
            // sample checked is 512 and must equal input 509, which the plug-in has kept from the
            // block before. The inverted second channel would reveal swapped or mixed channels.
            ASSERT_EQ (buffer.getSample (0, i), signalAt (first + i - 3)) << "sample " << first + i;
            ASSERT_EQ (buffer.getSample (1, i), -signalAt (first + i - 3)) << "sample " << first + i;
        }
    }

    plugin->releaseResources();
}

TEST_P (HostedEffect, BypassOffGivesTheInputItselfOnceTheCrossfadeHasPassed)
{
    prepare();
    runBlock();
    // The effect has already run for one block, so this starts a crossfade in mid-signal.
    setParameter (effectParameterBypass, 0.0f);

    // 20 ms are 960 samples at 48 kHz; the block after the crossfade still carries the dry copy
    for (int block = 0; block < 3; ++block)
        runBlock();

    for (int block = 0; block < 4; ++block)
    {
        // The 960 samples end within the second of the three blocks and the third is spare, so
        // checking starts at sample 2048. The index has no - 3 here: with "Bypass" at 0 the input
        // comes out undelayed.
        const auto first = runBlock();

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), signalAt (first + i)) << "sample " << first + i;
            ASSERT_EQ (buffer.getSample (1, i), -signalAt (first + i)) << "sample " << first + i;
        }
    }

    plugin->releaseResources();
}

TEST_P (HostedEffect, SyncedRateFollowsTheHostTempo)
{
    struct Case
    {
        // At "1/4" the LFO makes one cycle per beat, so hz is bpm / 60: 120 gives 2.0 and 90 gives
        // 1.5.
        double bpm, hz;
    };

    for (const auto& c : { Case { 120.0, 2.0 }, Case { 90.0, 1.5 } })
    {
        juce::String error;
        // Replaces the instance from SetUp, so the second tempo does not start with the first
        // one's LFO position or settings.
        plugin = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        TempoPlayHead head;
        head.bpm = c.bpm;
        plugin->setPlayHead (&head);
        setParameter (effectParameterSync, 1.0f);
        setParameter (effectParameterRate, 0.5f); // "1/4"
        prepare();

        // a steady input: the output follows the tremolo, from silence up to full level
        std::vector<float> out;
        const auto seconds = 4;

        // 4 * 48000 / 512 is exactly 375 blocks, or 192000 samples.
        for (int block = 0; block < seconds * 48000 / blockSize; ++block)
        {
            // on the main input only: a side chain (VST2 always has one) stays silent
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), channel < 2 ? 0.5f : 0.0f, blockSize);

            plugin->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        // rising crossings of the middle level, with hysteresis against the small drift wobble
        std::vector<double> rises;
        auto low = false;

        // The first second is left out of the count, which leaves three seconds to measure.
        for (size_t i = 48000; i < out.size(); ++i)
        {
            // A rise counts only once the level has been under 0.15 and then passes 0.3; wobble
            // between the two changes nothing. A rise already under way at the start is not
            // counted unless the level was first seen low.
            if (out[i] < 0.15f)
                low = true;
            else if (low && out[i] > 0.3f)
            {
                rises.push_back ((double) i / 48000.0);
                low = false;
            }
        }

        // Three seconds at 1.5 Hz hold 4.5 cycles, so four rises can be expected even from the
        // slower case. It also keeps the divisor below from being zero.
        ASSERT_GE (rises.size(), 4u) << c.bpm << " bpm";
        // Averages over the whole span: five rises across 2.0 s enclose four periods of 0.5 s,
        // which is 2 Hz.
        const auto period = (rises.back() - rises.front()) / (double) (rises.size() - 1);
        EXPECT_NEAR (1.0 / period, c.hz, 0.02) << c.bpm << " bpm";

        plugin->releaseResources();
        // The plug-in outlives this pass of the loop but the play head does not, so the pointer is
        // taken back before the play head goes.
        plugin->setPlayHead (nullptr);
    }
}

// The format's name becomes the end of the test's name, so it must be unique and made of
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P (Formats, HostedEffect, ::testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return std::string (HostedPlugin::formatName (info.param).toRawUTF8()); });

// The base fixture needs its own instantiation: its tests do not run again for the derived one.
INSTANTIATE_TEST_SUITE_P (Formats, Hosting, ::testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return std::string (HostedPlugin::formatName (info.param).toRawUTF8()); });
