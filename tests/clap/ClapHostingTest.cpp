// Loads built CLAP modules through clap_entry, as a CLAP host does: first a third-party
// module, so that a fault of this host cannot pass for a fault of ours, then PlinthVanta.clap.

#include "tests/support/AllocationCounter.h"
#include "ClapTestHost.h"
#include "OurClapDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <thread>
#include <vector>
#include <chrono>

namespace
{
// In hertz. It also turns frame counts into transport seconds: block 1 starts at 256 / 48000,
// about 5.3 ms.
constexpr double testRate = 48000.0;
// Serves as the maximum given to activate and as the length of the buffers, so a test with longer
// blocks has to size both itself.
constexpr uint32_t blockFrames = 256;

// Takes the first of the listed modules that is installed. An empty result means none is, which
// the caller answers with a skip instead of a failure.
std::string thirdPartyModulePath()
{
    for (const auto* name : { "ZamComp.clap", "ZamEQ2.clap", "ZamAutoSat.clap" })
    {
        const auto path = std::filesystem::path ("/usr/lib/clap") / name;

        if (std::filesystem::exists (path))
            return path.string();
    }

    return {};
}

// A sine that depends on nothing but channel and frame, so a test can recompute any input sample
// instead of storing it. Channel 0 advances 0.013 radians a frame (about 99 Hz at 48 kHz), channel
// 1 twice that with an offset of 0.001, so swapped channels show up as different numbers.
float testSignal (size_t channel, size_t frame)
{
    return (float) (0.5 * std::sin (0.013 * (double) frame * (double) (channel + 1)) + 0.001 * (double) channel);
}

// Gives the channel count of each port of one direction in port order, the shape that
// ClapAudioPorts is built from. Without the extension the list is empty. A port whose get fails is
// left out, which moves the later ones up by one index.
std::vector<uint32_t> portChannels (const clap_plugin_t* plugin, bool isInput)
{
    std::vector<uint32_t> channels;
    const auto* ports = static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));

    if (ports == nullptr)
        return channels;

    for (uint32_t i = 0; i < ports->count (plugin, isInput); ++i)
    {
        clap_audio_port_info_t info {};

        if (ports->get (plugin, i, isInput, &info))
            channels.push_back (info.channel_count);
    }

    return channels;
}

std::string valueText (const clap_plugin_t* plugin, clap_id id, double value)
{
    const auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    char text[CLAP_NAME_SIZE] {};
    return params->value_to_text (plugin, id, value, text, sizeof (text)) ? std::string (text) : std::string ("<none>");
}

//==============================================================================
TEST (ClapThirdPartyHosting, LoadsListsParametersAndProcessesABlock)
{
    const auto path = thirdPartyModulePath();

    if (path.empty())
        GTEST_SKIP() << "no third-party CLAP module under /usr/lib/clap";

    // Declared before the host and the instance and so destroyed after both: the module's code has
    // to stay loaded until the instance is gone.
    ClapModule module (path);
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    const auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);
    // Index 0 is asked for next and its descriptor is dereferenced below, so an empty factory has
    // to end the test here.
    ASSERT_GE (factory->get_plugin_count (factory), 1u);
    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);

    ClapTestHost host;
    ClapInstance plugin (module, host, descriptor->id);
    ASSERT_TRUE (plugin);
    ASSERT_TRUE (plugin->init (plugin.get()));

    const auto* params = plugin.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    const auto count = params->count (plugin.get());
    // With no parameters the loop below would pass without having checked anything.
    ASSERT_GT (count, 0u);

    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info {};
        // Fatal, because the checks that follow read the info and use its id.
        ASSERT_TRUE (params->get_info (plugin.get(), i, &info));
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_LE (info.min_value, info.default_value);
        EXPECT_LE (info.default_value, info.max_value);

        double value = 0.0;
        EXPECT_TRUE (params->get_value (plugin.get(), info.id, &value));
        EXPECT_NE (valueText (plugin.get(), info.id, value), "<none>");
    }

    // The layout of a foreign module is not known beforehand, so the buffers follow the ports it
    // reports. Only an output is required: without inputs the filling loop below simply does
    // nothing.
    auto inputs = ClapAudioPorts (portChannels (plugin.get(), true), blockFrames);
    auto outputs = ClapAudioPorts (portChannels (plugin.get(), false), blockFrames);
    ASSERT_GT (outputs.count(), 0u);

    for (uint32_t port = 0; port < inputs.count(); ++port)
        for (uint32_t c = 0; c < inputs.buffers()[port].channel_count; ++c)
            for (uint32_t i = 0; i < blockFrames; ++i)
                inputs.channel (port, c)[i] = testSignal (c, i);

    // CLAP wants activate and deactivate on the main thread, so both stand outside the audio
    // thread scopes.
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    {
        // start_processing and stop_processing belong to the audio thread. The scope has this one
        // thread count as that until the closing brace.
        const ClapTestHost::AudioThreadScope audioThread;
        ASSERT_TRUE (plugin->start_processing (plugin.get()));
    }

    ClapInputEvents in;
    ClapOutputEvents out;
    // A foreign module may answer with continue, tail or sleep, so anything but an error is
    // accepted.
    EXPECT_NE (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_ERROR);

    // Sum of the absolute samples of the first output port: it exceeds 0 as soon as one sample is
    // not silent. Absolute values keep the halves of a wave from cancelling out.
    double energy = 0.0;

    for (uint32_t c = 0; c < outputs.buffers()[0].channel_count; ++c)
        for (uint32_t i = 0; i < blockFrames; ++i)
        {
            ASSERT_TRUE (std::isfinite (outputs.channel (0, c)[i]));
            energy += std::abs (outputs.channel (0, c)[i]);
        }

    EXPECT_GT (energy, 0.0);

    {
        // Processing has to be stopped before deactivate, the reverse of the order at the start.
        const ClapTestHost::AudioThreadScope audioThread;
        plugin->stop_processing (plugin.get());
    }
    plugin->deactivate (plugin.get());
}

//==============================================================================
class PlinthVantaClapTest : public ::testing::Test
{
protected:
    // The library is loaded once for the suite, while each test creates instances of its own from
    // it.
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (PLINTH_CLAP_MODULE); }
    static void TearDownTestSuite() { module.reset(); }

    // A fatal failure here keeps the test body from running, so no test reaches for the entry or
    // factory of a module that did not load.
    void SetUp() override { ASSERT_TRUE (module->isLoaded()) << module->getError(); }

    // The helpers below use the result without a check, so a test that calls them relies on the
    // extension being there.
    const clap_plugin_params_t* params (const ClapInstance& plugin) const
    {
        return plugin.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    }

    /** Ids by parameter name. */
    std::map<std::string, clap_id> parameterIds (const ClapInstance& plugin) const
    {
        // Filled by walking the parameter indices, so it is empty before init, when the plug-in
        // counts no parameters. Of two parameters with the same name only the later id would
        // remain.
        std::map<std::string, clap_id> ids;
        const auto* p = params (plugin);

        for (uint32_t i = 0; i < p->count (plugin.get()); ++i)
        {
            clap_param_info_t info {};
            p->get_info (plugin.get(), i, &info);
            ids[info.name] = info.id;
        }

        return ids;
    }

    // The start value of -1 lies below the range of each parameter, which begins at 0, so a failed
    // read cannot pass for a real value. The failure is recorded as well.
    double valueOf (const ClapInstance& plugin, clap_id id) const
    {
        double value = -1.0;
        EXPECT_TRUE (params (plugin)->get_value (plugin.get(), id, &value));
        return value;
    }

    // Sets parameters without processing a block. CLAP allows this on the main thread only while
    // the plug-in is inactive, so call it before activate or after deactivate. The events go out
    // in ascending id order, since the map sorts them, not in the order written at the call. What
    // the plug-in reports back is dropped.
    void flushValues (const ClapInstance& plugin, const std::map<clap_id, double>& values) const
    {
        ClapInputEvents in;

        for (auto& [id, value] : values)
            in.addParameterValue (id, value);

        ClapOutputEvents out;
        params (plugin)->flush (plugin.get(), in.get(), out.get());
    }

    // Has to outlive the instances of all tests, which is why it is released only after the last
    // one.
    static inline std::unique_ptr<ClapModule> module;
    // GoogleTest builds a new fixture for each test, so the request counters that tests compare
    // with fixed numbers do not carry over from one to the next.
    ClapTestHost host;
};

TEST_F (PlinthVantaClapTest, FactoryDescribesOneStereoEffect)
{
    const auto* factory = module->getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // One past the only plug-in: null tells a host that walks the indices where the list ends.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    expectOurDescriptor (factory->get_plugin_descriptor (factory, 0));
    // The entry has to answer null for a factory it does not know, which is how a host finds out
    // what is on offer.
    EXPECT_EQ (module->getEntry()->get_factory ("no.such.factory"), nullptr);
}

TEST_F (PlinthVantaClapTest, OffersNoProgramsSoNoneWithoutAName)
{
    // A CLAP host finds programs only through a preset-discovery factory and loads them
    // through the preset-load extension (draft and final ids): offering neither, the module
    // lists no program that could lack a name. Naming them is the first thing to do when
    // either is added.
    for (const auto* id : { "clap.preset-discovery-factory/draft-2", "clap.preset-discovery-factory/2" })
        EXPECT_EQ (module->getEntry()->get_factory (id), nullptr) << id;

    // Factories are asked of the module's entry, extensions of an instance, so the two halves need
    // separate checks.
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin);

    for (const auto* id : { "clap.preset-load.draft/2", "clap.preset-load/2" })
        EXPECT_EQ (plugin->get_extension (plugin.get(), id), nullptr) << id;
}

TEST_F (PlinthVantaClapTest, AudioPortsAreMainStereoAndStereoSideChain)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin);
    ASSERT_TRUE (plugin->init (plugin.get()));

    const auto* ports = plugin.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    ASSERT_EQ (ports->count (plugin.get(), true), 2u);
    ASSERT_EQ (ports->count (plugin.get(), false), 1u);

    // The last one is handed to the calls that have to refuse and is not read afterwards.
    clap_audio_port_info_t mainIn {}, sideIn {}, mainOut {}, none {};
    ASSERT_TRUE (ports->get (plugin.get(), 0, true, &mainIn));
    ASSERT_TRUE (ports->get (plugin.get(), 1, true, &sideIn));
    ASSERT_TRUE (ports->get (plugin.get(), 0, false, &mainOut));
    // One past the end on either side: input 2 of two, output 1 of one.
    EXPECT_FALSE (ports->get (plugin.get(), 2, true, &none));
    EXPECT_FALSE (ports->get (plugin.get(), 1, false, &none));

    EXPECT_EQ (mainIn.channel_count, 2u);
    EXPECT_EQ (mainIn.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_STREQ (mainIn.port_type, CLAP_PORT_STEREO);
    // Names the output whose buffers a host may share with this input. The in-place test further
    // down depends on this pairing.
    EXPECT_EQ (mainIn.in_place_pair, mainOut.id);

    EXPECT_EQ (sideIn.channel_count, 2u);
    EXPECT_EQ (sideIn.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    EXPECT_STREQ (sideIn.port_type, CLAP_PORT_STEREO);
    // The side chain has no partner, so a host must not let the output overwrite it.
    EXPECT_EQ (sideIn.in_place_pair, CLAP_INVALID_ID);
    EXPECT_NE (sideIn.id, mainIn.id);

    EXPECT_EQ (mainOut.channel_count, 2u);
    EXPECT_EQ (mainOut.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
}

TEST_F (PlinthVantaClapTest, TwelveParametersInOrderWithStableIdsRangesAndFlags)
{
    // One row for each parameter, in index order. The minimum has no column because it is 0 for
    // all of them.
    struct Expected
    {
        const char* name;
        double max;
        double defaultValue;
        bool stepped;
    };

    // Row i is compared with the parameter at index i, so inserting or reordering a parameter
    // fails here. 0.6666666865348816 is two thirds as a float, widened to double: the exact
    // comparison below needs this spelling, and 2.0 / 3.0 would not match.
    const Expected expected[] = {
        { "LFO Rate", 1.0, 0.6666666865348816, false }, { "LFO Phase", 1.0, 0.0, false },
        { "LFO Wave", 9.0, 0.0, true },                  { "LFO Sync", 1.0, 1.0, true },
        { "Balance", 1.0, 0.5, false },                  { "Tremolo", 1.0, 1.0, false },
        { "Vibrato", 1.0, 1.0, false },                  { "Panner", 1.0, 0.0, false },
        { "Vanta", 1.0, 1.0, true },                     { "Vanta Speed", 1.0, 0.5, false },
        { "Mix", 1.0, 1.0, false },                      { "Bypass", 1.0, 1.0, true },
    };

    // Two instances show that an id belongs to the parameter and does not depend on which instance
    // is asked, so a project saved with one can address another.
    ClapInstance first (*module, host, ourId), second (*module, host, ourId);
    ASSERT_TRUE (first->init (first.get()));
    ASSERT_TRUE (second->init (second.get()));

    const auto* p = params (first);
    ASSERT_NE (p, nullptr);
    // The loop below takes its bounds from the table, so the counts have to agree first.
    ASSERT_EQ (p->count (first.get()), std::size (expected));

    std::vector<clap_id> ids;

    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        clap_param_info_t info {}, again {};
        ASSERT_TRUE (p->get_info (first.get(), i, &info));
        ASSERT_TRUE (params (second)->get_info (second.get(), i, &again));

        EXPECT_STREQ (info.name, expected[i].name);
        EXPECT_EQ (info.id, again.id);
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, expected[i].max);
        EXPECT_EQ (info.default_value, expected[i].defaultValue);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected[i].stepped);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // A fresh instance has to hold the defaults it advertises, not just list them.
        EXPECT_EQ (valueOf (first, info.id), expected[i].defaultValue);
        ids.push_back (info.id);
    }

    // Sorting puts equal ids next to each other, where adjacent_find sees them. The index order is
    // no longer needed at this point.
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end()) << "parameter ids are not unique";

    clap_param_info_t beyond {};
    // Index 12, one past the last parameter.
    EXPECT_FALSE (p->get_info (first.get(), (uint32_t) std::size (expected), &beyond));

    // Hosts store automation and projects under these ids: they must never change.
    const auto byName = parameterIds (first);
    // Comparing two instances cannot notice ids that change for both at once, so two of them are
    // pinned as plain numbers.
    EXPECT_EQ (byName.at ("LFO Rate"), 0x7534e6aau);
    EXPECT_EQ (byName.at ("Bypass"), 0x34540dcdu);
}

TEST_F (PlinthVantaClapTest, ParameterTextsComeFromTheParametersThemselves)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);
    const auto* p = params (plugin);

    // Used in both directions: the first table turns value into text, the second text into value.
    struct TextCase
    {
        const char* parameter;
        double value;
        const char* text;
    };

    // "LFO Sync" is on by default, so "LFO Rate" reads as note divisions.
    const TextCase toText[] = {
        { "LFO Rate", 0.5, "1/4" },    { "LFO Rate", 0.0, "4 BARS" },   { "LFO Phase", 0.5, "180°" },
        { "LFO Wave", 4.0, "SQUARE" }, { "LFO Wave", 9.0, "S&H" },      { "LFO Sync", 0.0, "off" },
        { "Balance", 0.53, "52%" },    { "Vanta", 0.0, "Stop" },        { "Vanta", 1.0, "Start" },
        { "Vanta Speed", 0.5, "2.50sec" }, { "Mix", 1.0, "100%" },      { "Bypass", 1.0, "on" },
    };

    // The texts are compared character by character, rounding and units included: 0.53 of
    // "Balance" has to read as 52%, not 53%.
    for (auto& c : toText)
        EXPECT_EQ (valueText (plugin.get(), ids.at (c.parameter), c.value), c.text) << c.parameter << " " << c.value;

    // What a user may type, not the displayed texts again: the unit may be missing ("90" of 360
    // degrees is 0.25) and the case may differ ("stop"). "NOISE" ends at 0, the step whose own
    // text is "SINE".
    const TextCase fromText[] = {
        { "LFO Rate", 0.5, "1/4" }, { "LFO Phase", 0.25, "90" }, { "LFO Wave", 4.0, "SQUARE" },
        { "LFO Wave", 0.0, "NOISE" }, { "Vanta", 0.0, "stop" }, { "Vanta Speed", 1.0, "10" },
        { "Balance", 0.25, "25%" },
    };

    for (auto& c : fromText)
    {
        // Outside the range, so a conversion that leaves the variable alone also fails the
        // comparison below.
        double value = -1.0;
        EXPECT_TRUE (p->text_to_value (plugin.get(), ids.at (c.parameter), c.text, &value));
        EXPECT_NEAR (value, c.value, 1.0e-6) << c.parameter << " " << c.text;
    }

    // the free rate once "LFO Sync" is switched off
    flushValues (plugin, { { ids.at ("LFO Sync"), 0.0 } });
    // The same 0.5 read as "1/4" above. The text of one parameter depends on the value of another,
    // so the switch has to be applied before the text is asked for.
    EXPECT_EQ (valueText (plugin.get(), ids.at ("LFO Rate"), 0.5), "4.47 Hz");

    // a buffer too short for the text gets as much as fits, terminated
    char shortText[4] {};
    // Four bytes hold three characters and the terminator. Cutting the text short still counts as
    // success.
    EXPECT_TRUE (p->value_to_text (plugin.get(), ids.at ("LFO Wave"), 4.0, shortText, sizeof (shortText)));
    EXPECT_STREQ (shortText, "SQU");
}

TEST_F (PlinthVantaClapTest, ProcessesAudioWithParameterEventsAndTransport)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);

    // "Mix" at 0 before activation: the output is the latency-compensated dry input, whatever
    // the modulation does.
    flushValues (plugin, { { ids.at ("Mix"), 0.0 } });
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    {
        const ClapTestHost::AudioThreadScope audioThread;
        ASSERT_TRUE (plugin->start_processing (plugin.get()));
    }

    // Fetched here, but read only after deactivate, because the reported number does not move
    // while the instance is active.
    const auto* latency = plugin.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);

    // The main stereo input with the side chain beside it, and the single stereo output, as the
    // port test expects them.
    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    // Collects the output of all blocks by channel, 8 x 256 = 2048 samples, so the comparison at
    // the end runs across the block borders.
    std::vector<std::vector<float>> produced (2);
    constexpr int numBlocks = 8;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (size_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < blockFrames; ++i)
            {
                // The frame number continues over the blocks, block 3 starting at 768, so the
                // signal has no jump at a border that could hide or fake a delay.
                inputs.channel (0, c)[i] = testSignal (c, (size_t) block * blockFrames + i);
                // A level of its own on the side chain: if it leaked into the output, the exact
                // comparison at the end would fail.
                inputs.channel (1, c)[i] = 0.25f;
            }

        ClapInputEvents in;

        // Changes in the middle of a running stream, at ascending times as CLAP demands of an
        // event list. With "Mix" at 0 they cannot be heard, so their effect is read back from the
        // parameters below.
        if (block == 2)
        {
            in.addParameterValue (ids.at ("Tremolo"), 0.25, 17);
            in.addParameterValue (ids.at ("LFO Wave"), 4.0, 100);
            in.addParameterValue (0xdeadbeef, 0.5, 120); // unknown: ignored
        }

        // The song position moves along with the audio: block 4 starts at 1024 / 48000, about 21
        // ms.
        const auto transport = clapPlayingTransport (96.0, (double) block * blockFrames / testRate);
        ClapOutputEvents out;
        ASSERT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out, &transport,
                                 (int64_t) block * blockFrames),
                   CLAP_PROCESS_CONTINUE);

        // Copied after each block because the next one writes into the same buffers.
        for (size_t c = 0; c < 2; ++c)
            produced[c].insert (produced[c].end(), outputs.channel (0, c), outputs.channel (0, c) + blockFrames);

        if (block == 2)
        {
            // 0.25 has an exact float form, so the value comes back unchanged even through single
            // precision. "LFO Wave" holds a whole step and is exact too.
            EXPECT_EQ (valueOf (plugin, ids.at ("Tremolo")), (double) 0.25f);
            EXPECT_EQ (valueOf (plugin, ids.at ("LFO Wave")), 4.0);
        }
    }

    {
        // The latency is final only after the deactivation that follows, and that one needs
        // processing stopped first.
        const ClapTestHost::AudioThreadScope audioThread;
        plugin->stop_processing (plugin.get());
    }
    plugin->deactivate (plugin.get());

    // the latency the host hears of once it restarts the instance
    const auto delay = latency->get (plugin.get());
    EXPECT_EQ (delay, 3u);

    // the dry copy's delay glides to the reported latency over its first 441 samples
    constexpr size_t delaySettled = 441;

    // With a delay of 3, output sample 441 has to equal input frame 438 exactly. The dry path may
    // delay the signal but must not scale or filter it.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = delaySettled; i < produced[c].size(); ++i)
        {
            // The first case keeps the unsigned subtraction from wrapping around, should the delay
            // ever exceed the index.
            const auto expected = i < delay ? 0.0f : testSignal (c, i - delay);
            // Fatal, so that a wrong delay reports its first sample and not thousands of them.
            ASSERT_EQ (produced[c][i], expected) << "channel " << c << " sample " << i;
        }
}

TEST_F (PlinthVantaClapTest, ProcessesInPlaceLikeIntoSeparateBuffers)
{
    // Hosts may hand the main input's channels in as the output too (the ports are an
    // in-place pair): the result must not depend on that.
    ClapInstance separate (*module, host, ourId), inPlace (*module, host, ourId);
    constexpr int numBlocks = 4;
    // Entry 0 belongs to the separate buffers, entry 1 to the shared ones. Both channels of a
    // block follow each other in it.
    std::vector<float> results[2];

    // Both instances go through the same steps with the same input, so the buffer layout is the
    // only difference left between them.
    for (auto* plugin : { &separate, &inPlace })
    {
        ASSERT_TRUE ((*plugin)->init (plugin->get()));
        // "Mix" at 0 keeps each instance's own random drift out of the output
        flushValues (*plugin, { { parameterIds (*plugin).at ("Mix"), 0.0 } });
        ASSERT_TRUE ((*plugin)->activate (plugin->get(), testRate, 1, blockFrames));
        ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);

        // The output now points at the main input's channels, so the plug-in overwrites what it
        // reads. A result that used an input sample after writing its place would differ from the
        // separate run.
        if (plugin == &inPlace)
            outputs.buffers()[0].data32 = inputs.buffers()[0].data32;

        for (int block = 0; block < numBlocks; ++block)
        {
            // Needed before each block: in the shared case the buffers still hold the previous
            // output.
            for (size_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < blockFrames; ++i)
                    inputs.channel (0, c)[i] = testSignal (c, (size_t) block * blockFrames + i);

            ClapInputEvents in;
            ClapOutputEvents out;
            ASSERT_EQ (processClapBlock (plugin->get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_CONTINUE);

            auto& result = results[plugin == &inPlace ? 1 : 0];

            // Read through the pointers the plug-in was given, since in the shared case the result
            // lies in the input's memory.
            for (size_t c = 0; c < 2; ++c)
                result.insert (result.end(), outputs.buffers()[0].data32[c], outputs.buffers()[0].data32[c] + blockFrames);
        }

        (*plugin)->deactivate (plugin->get());
    }

    // 4 blocks x 2 channels x 256 frames = 2048. Without this check two empty results would count
    // as equal.
    ASSERT_EQ (results[0].size(), (size_t) numBlocks * 2 * blockFrames);
    EXPECT_EQ (results[0], results[1]);
}

TEST_F (PlinthVantaClapTest, HostTempoReachesTheSyncedRate)
{
    // A synced square tremolo on a steady input switches the output on and off twice per
    // cycle; "1/4" runs at bpm / 60 Hz, so doubling the host's tempo doubles the switching.
    auto switchesInOneSecond = [this] (const clap_event_transport_t* transport)
    {
        // A new instance for each tempo, so the second run does not start with the oscillator and
        // delays left by the first.
        ClapInstance plugin (*module, host, ourId);
        // The checks in here do not abort, because GoogleTest's fatal assertions work only in
        // functions that return void and this one returns the count.
        EXPECT_TRUE (plugin->init (plugin.get()));
        auto ids = parameterIds (plugin);
        // Leaves the tremolo as the audible modulation: a square wave at full depth, synced to
        // quarter notes, with the vibrato and panner at zero.
        flushValues (plugin, { { ids.at ("LFO Sync"), 1.0 }, { ids.at ("LFO Rate"), 0.5 }, { ids.at ("LFO Wave"), 4.0 },
                               { ids.at ("Tremolo"), 1.0 }, { ids.at ("Balance"), 0.0 }, { ids.at ("Vibrato"), 0.0 },
                               { ids.at ("Panner"), 0.0 }, { ids.at ("Mix"), 1.0 } });
        EXPECT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));

        ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
        int switches = 0;
        // Starts low, so the first rise out of silence counts as a switch as well.
        bool high = false;

        // Runs whole blocks until a second is covered: 188 of them, or 48128 frames, slightly more
        // than the 48000 of one second.
        for (uint32_t frame = 0; frame < (uint32_t) testRate; frame += blockFrames)
        {
            // With a constant input, each change of level in the output comes from the plug-in's
            // modulation and not from the signal.
            for (size_t c = 0; c < 2; ++c)
                std::fill (inputs.channel (0, c), inputs.channel (0, c) + blockFrames, 0.5f);

            ClapInputEvents in;
            ClapOutputEvents out;
            // A copy for this block: the tempo stays while the position advances. Without a
            // transport it is filled with zeros and not handed on, so the plug-in sees a null
            // pointer.
            auto moving = transport != nullptr ? *transport : clap_event_transport_t {};

            if (transport != nullptr)
                moving = clapPlayingTransport (transport->tempo, (double) frame / testRate);

            EXPECT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out,
                                         transport != nullptr ? &moving : nullptr),
                       CLAP_PROCESS_CONTINUE);

            for (uint32_t i = 0; i < blockFrames; ++i)
            {
                const auto level = std::abs (outputs.channel (0, 0)[i]);

                // Two thresholds, so that a smoothed edge counts once: a level going 0.5, 0.2,
                // 0.05 switches only at 0.05, and going back up only above 0.3. Values between 0.1
                // and 0.3 leave the state as it is.
                if (high ? level < 0.1f : level > 0.3f)
                {
                    high = ! high;
                    ++switches;
                }
            }
        }

        plugin->deactivate (plugin.get());
        return switches;
    };

    const auto at120 = clapPlayingTransport (120.0, 0.0);
    const auto at240 = clapPlayingTransport (240.0, 0.0);
    const auto switches120 = switchesInOneSecond (&at120);
    const auto switches240 = switchesInOneSecond (&at240);
    const auto switchesWithoutTransport = switchesInOneSecond (nullptr);

    // 120 / 60 = 2 cycles in the second with 2 switches each make 4, and 240 bpm makes 8. The
    // tolerance of 1 covers where in the cycle the run starts and ends.
    EXPECT_NEAR (switches120, 4, 1);
    EXPECT_NEAR (switches240, 8, 1);
    EXPECT_NEAR (switchesWithoutTransport, 4, 1); // the processor's own 120 bpm
}

TEST_F (PlinthVantaClapTest, ProcessingAllocatesNothing)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    {
        const ClapTestHost::AudioThreadScope audioThread;
        ASSERT_TRUE (plugin->start_processing (plugin.get()));
    }

    // changes of the plug-in's own wait as output events for the first block
    ClapMemoryStreams state (4096);
    const auto* stateExtension = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (stateExtension->save (plugin.get(), state.output()));
    // Loading happens before the counting starts, but the events it leaves behind are delivered
    // inside the first counted block.
    ASSERT_TRUE (stateExtension->load (plugin.get(), state.input()));

    {
        // the counter does see what the module allocates (saving the state does)
        ClapMemoryStreams saved (4096);
        // 64 KiB up front, so that the growth of the test's own vector is not taken for an
        // allocation by the module.
        saved.data.reserve (1 << 16);
        // Without this probe, a counter that is blind to the module would let the zero checks
        // below pass.
        const AllocationCounter probe;
        ASSERT_TRUE (stateExtension->save (plugin.get(), saved.output()));
        EXPECT_GT (probe.count(), 0);
    }

    constexpr int numBlocks = 16;
    // Built ahead of the counted blocks, because adding events may itself allocate.
    std::vector<ClapInputEvents> events (numBlocks);

    for (int block = 0; block < numBlocks; ++block)
    {
        // Each block moves something: the rate climbs to 0.75, the wave visits all ten shapes by
        // block 9 and starts over, "Bypass" drops in block 6 alone and "Vanta" in block 9 alone.
        // Both switches therefore go down and up again while being counted. The times 3, 9, 20 and
        // 30 keep the list sorted.
        events[(size_t) block].addParameterValue (ids.at ("LFO Rate"), 0.05 * block, 3);
        events[(size_t) block].addParameterValue (ids.at ("LFO Wave"), (double) (block % 10), 9);
        events[(size_t) block].addParameterValue (ids.at ("Bypass"), block == 6 ? 0.0 : 1.0, 20);
        events[(size_t) block].addParameterValue (ids.at ("Vanta"), block == 9 ? 0.0 : 1.0, 30);
    }

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    ClapOutputEvents out;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (size_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < blockFrames; ++i)
                inputs.channel (0, c)[i] = inputs.channel (1, c)[i] = testSignal (c, (size_t) block * blockFrames + i);

        const auto transport = clapPlayingTransport (120.0, (double) block * blockFrames / testRate);

        // Begins after the buffers and the transport are ready, so that the block call is what
        // gets counted.
        const AllocationCounter allocations;
        const auto status = processClapBlock (plugin.get(), inputs, outputs, blockFrames, events[(size_t) block], out,
                                              &transport, (int64_t) block * blockFrames);
        // Read before the assertions, whose own allocations would otherwise be added.
        const auto count = allocations.count();

        ASSERT_EQ (status, CLAP_PROCESS_CONTINUE);
        EXPECT_EQ (count, 0) << "block " << block;
    }

    // Shows that the delivery of output events ran during the counted blocks. Otherwise a count of
    // zero would say nothing about that path.
    EXPECT_FALSE (out.events.empty());
    plugin->deactivate (plugin.get());
}

TEST_F (PlinthVantaClapTest, LatencyChangeWhileActiveAsksForARestart)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    const auto* latency = plugin.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);

    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    // The latency this activation begins with. The test makes no assumption about the number and
    // derives what it expects from whether it changes.
    const auto before = latency->get (plugin.get());

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    ClapInputEvents in;
    ClapOutputEvents out;

    // Several blocks with the same pending change: they may lead to one restart request, not to
    // one for each block.
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_CONTINUE);

    // the latency holds still while active
    EXPECT_EQ (latency->get (plugin.get()), before);

    // the host restarts: the new activation tells it the latency on the main thread
    plugin->deactivate (plugin.get());
    const auto after = latency->get (plugin.get());
    // If the latency moved, one restart request and one latency notice are due. If not, neither
    // may come, so the test also holds for a plug-in of constant latency.
    const auto changed = after != before;
    EXPECT_EQ (host.restartRequests.load(), changed ? 1 : 0);
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    // The notice comes from within activate, the place where CLAP permits a latency change to be
    // announced.
    EXPECT_EQ (host.latencyChanges.load(), changed ? 1 : 0);
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
    EXPECT_EQ (latency->get (plugin.get()), after);

    ASSERT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_CONTINUE);
    // The instance now runs with the latency it reported, so a further block has no reason to ask
    // again.
    EXPECT_EQ (host.restartRequests.load(), changed ? 1 : 0);
    plugin->deactivate (plugin.get());
}

// Pins the numbers that the previous test leaves open: 0 before the first block, 3 after it,
// visible from the deactivation on.
TEST_F (PlinthVantaClapTest, ReportsThreeSamplesOfLatencyOnceProcessing)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    const auto* latency = plugin.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);

    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    EXPECT_EQ (latency->get (plugin.get()), 0u);

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    ClapInputEvents in;
    ClapOutputEvents out;
    ASSERT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_CONTINUE);

    // still the activation's latency until the restart the instance asked for
    EXPECT_EQ (latency->get (plugin.get()), 0u);
    // The block found a latency other than the reported one. It cannot change the number while
    // active, so all it can do is ask.
    EXPECT_EQ (host.restartRequests.load(), 1);
    plugin->deactivate (plugin.get());
    EXPECT_EQ (latency->get (plugin.get()), 3u);
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    // The second activation starts with the 3 samples and does not fall back to 0.
    EXPECT_EQ (latency->get (plugin.get()), 3u);
    plugin->deactivate (plugin.get());
}

TEST_F (PlinthVantaClapTest, SteppedValuesAreCutToWholeStepsAsTheHostReadsThem)
{
    // CLAP hosts read a stepped value through an integer cast: what a host shows for 4.7 is
    // step 4, so the instance must take and name it as step 4.
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);

    // The value the host sends, the step the parameter has to hold afterwards, and the text it has
    // to show for the value as sent.
    struct SteppedCase
    {
        const char* parameter;
        double sent;
        double step;
        const char* text;
    };

    // Values just below the next step tell cutting from rounding: 8.999 has to become 8 and 0.99
    // has to become 0, where rounding would give 9 and 1.
    const SteppedCase cases[] = {
        { "LFO Wave", 4.7, 4.0, "SQUARE" }, { "LFO Wave", 8.999, 8.0, "EXP DOWN" }, { "LFO Wave", 9.0, 9.0, "S&H" },
        { "LFO Wave", 0.5, 0.0, "SINE" },   { "Bypass", 0.6, 0.0, "off" },          { "Vanta", 0.99, 0.0, "Stop" },
    };

    for (auto& c : cases)
    {
        // Asked before the value is set, so the text conversion has to cut the number itself and
        // cannot lean on what the parameter already holds.
        EXPECT_EQ (valueText (plugin.get(), ids.at (c.parameter), c.sent), c.text) << c.parameter << " " << c.sent;
        flushValues (plugin, { { ids.at (c.parameter), c.sent } });
        EXPECT_EQ (valueOf (plugin, ids.at (c.parameter)), c.step) << c.parameter << " " << c.sent;
    }
}

TEST_F (PlinthVantaClapTest, SwitchChangesHaveTheHostRenderTheTextsAgainOnTheMainThread)
{
    // "LFO Rate" reads as a note division or in Hz depending on "LFO Sync": a host that
    // keeps the shown texts must hear that they changed, and only on the main thread.
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    ClapOutputEvents out;

    // Processes one block that carries a single parameter change and passes on its status.
    const auto processWith = [&] (clap_id id, double value)
    {
        ClapInputEvents in;
        in.addParameterValue (id, value);
        return processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out);
    };

    // a continuous change leaves the texts as they are
    ASSERT_EQ (processWith (ids.at ("Mix"), 0.5), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (host.callbackRequests.load(), 0);

    ASSERT_EQ (processWith (ids.at ("LFO Sync"), 0.0), CLAP_PROCESS_CONTINUE);
    // The block may only ask for a callback. The rescan is a main thread call and has to wait,
    // hence the zero below.
    EXPECT_EQ (host.callbackRequests.load(), 1);
    EXPECT_EQ (host.rescans.load(), 0);

    // Plays the host's answer to the request, which does the waiting rescan.
    plugin->on_main_thread (plugin.get());
    EXPECT_EQ (host.rescans.load(), 1);
    // Text alone: the values are the ones the host sent, so it has no need to read them again.
    EXPECT_EQ (host.rescanFlags.load(), (uint32_t) CLAP_PARAM_RESCAN_TEXT);

    // the same value again changes nothing
    ASSERT_EQ (processWith (ids.at ("LFO Sync"), 0.0), CLAP_PROCESS_CONTINUE);
    plugin->on_main_thread (plugin.get());
    // Neither a second request nor a second rescan: sending 0 to a switch that is already at 0 is
    // no change, and a main thread call with nothing pending does nothing.
    EXPECT_EQ (host.callbackRequests.load(), 1);
    EXPECT_EQ (host.rescans.load(), 1);
    plugin->deactivate (plugin.get());

    // inactive, through a flush and the host's timer
    flushValues (plugin, { { ids.at ("LFO Sync"), 1.0 } });
    // No block runs to ask for a callback here, so the timer has to pick up the change.
    host.fireTimers (plugin.get());
    EXPECT_EQ (host.rescans.load(), 2);

    // a state load that switches it
    ClapMemoryStreams synced (4096), free (4096);
    const auto* state = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (state->save (plugin.get(), synced.output()));
    flushValues (plugin, { { ids.at ("LFO Sync"), 0.0 } });
    ASSERT_TRUE (state->save (plugin.get(), free.output()));
    // Clears the rescan that the flush just left pending, so that it is not credited to the load
    // below.
    host.fireTimers (plugin.get());
    const auto before = host.rescans.load();
    // Brings "LFO Sync" from 0 back to 1. A load already runs on the main thread, so the rescan is
    // due within the call, without a timer or a callback.
    ASSERT_TRUE (state->load (plugin.get(), synced.input()));
    EXPECT_EQ (host.rescans.load(), before + 1);
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
}

TEST_F (PlinthVantaClapTest, StateTheProcessorWouldNotTakeIsRefusedUntouched)
{
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    const auto* state = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);

    // the framework's binary XML container around a text
    const auto container = [] (const std::string& text)
    {
        std::vector<uint8_t> bytes { 0x56, 0x43, 0x32, 0x21 };
        // Counts the closing zero byte too, and is written low byte first: a text of 2 characters
        // gives 3, 0, 0, 0.
        const auto length = (uint32_t) text.size() + 1;

        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) (length >> shift));

        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
        return bytes;
    };

    // Hands the bytes to the plug-in as a host's stream would, and returns its verdict.
    const auto load = [&] (const std::vector<uint8_t>& bytes)
    {
        ClapMemoryStreams stream (64);
        stream.data = bytes;
        return state->load (plugin.get(), stream.input());
    };

    // Three ways to be wrong, each one layer deeper: no container at all, a proper container with
    // another plug-in's element, and a container whose text is no markup.
    const std::string garbage = "not a state of this plug-in";
    EXPECT_FALSE (load (std::vector<uint8_t> (garbage.begin(), garbage.end())));
    EXPECT_FALSE (load (container ("<OtherPlugin Preset=\"foreign.preset\" ParameterLock=\"Mix\" Mix=\"0\"/>")));
    EXPECT_FALSE (load (container ("no markup at all")));

    // nothing of the refused states was applied
    ClapMemoryStreams saved (4096);
    ASSERT_TRUE (state->save (plugin.get(), saved.output()));
    // The saved bytes are searched as text, so the attributes of the refused element would be
    // found if they had been taken over.
    const std::string text (saved.data.begin(), saved.data.end());
    EXPECT_EQ (text.find ("foreign.preset"), std::string::npos);
    EXPECT_EQ (text.find ("ParameterLock=\"Mix\""), std::string::npos);
    // The foreign element carried Mix="0", while the default is 1, so a state applied in part
    // would show here.
    EXPECT_EQ (valueOf (plugin, parameterIds (plugin).at ("Mix")), 1.0);

    // while its own state still loads
    EXPECT_TRUE (load (saved.data));
}

TEST_F (PlinthVantaClapTest, NoBlockIsProcessedWhileAStateLoadApplies)
{
    // Saving holds the processor's callback lock, which the audio thread only tries, and a
    // load straight after the save must not start applying while a block is still running.
    // The load's parameter changes (which ask the host for a flush) must fall outside every
    // block that produced sound. A thread of the test's own is the audio thread and runs
    // the blocks; this one, the host's main thread, saves and loads the state.
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin->init (plugin.get()));
    // About 171 ms of audio in each call. Long blocks give a load more time to run into one.
    constexpr uint32_t frames = 8192;
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, frames));

    const auto* state = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ClapMemoryStreams saved (1 << 16);
    ASSERT_TRUE (state->save (plugin.get(), saved.output()));

    // The records are allocated at this size and do not grow, so recording neither moves them nor
    // allocates while the threads run.
    constexpr size_t maximumMarks = 1 << 20;
    // A common counter puts the events of both threads into one order. Each increment yields a
    // number of its own, so a mark between a block's start and end means that it happened during
    // that block.
    std::atomic<uint64_t> clock { 0 };
    std::vector<uint64_t> flushMarks (maximumMarks);
    // Raised after the mark is written, so the entries below the count are complete.
    std::atomic<size_t> numFlushMarks { 0 };

    // One process call: the clock before and after it, and whether its output held anything but
    // zeros.
    struct Block
    {
        uint64_t start = 0, end = 0;
        bool sounding = false;
    };

    std::vector<Block> blocks (maximumMarks);
    std::atomic<size_t> numBlocks { 0 };
    std::atomic<bool> stop { false };

    // Set before the audio thread starts. Each flush request, the visible trace of a load changing
    // parameters, takes the next number of the clock. Requests beyond the capacity are dropped.
    host.onFlushRequest = [&]
    {
        const auto n = numFlushMarks.load();

        if (n < maximumMarks)
        {
            flushMarks[n] = ++clock;
            numFlushMarks.store (n + 1);
        }
    };

    std::thread audio ([&]
    {
        ClapAudioPorts inputs ({ 2, 2 }, frames), outputs ({ 2 }, frames);

        for (size_t c = 0; c < 2; ++c)
            std::fill (inputs.channel (0, c), inputs.channel (0, c) + frames, 0.5f);

        ClapInputEvents in;
        ClapOutputEvents out;

        for (size_t n = 0; n < maximumMarks && ! stop.load(); ++n)
        {
            Block block;
            // The two marks enclose the call from outside, so a change made during the block
            // cannot fall beyond them.
            block.start = ++clock;
            processClapBlock (plugin.get(), inputs, outputs, frames, in, out);
            block.end = ++clock;
            // Keeps the list from growing over the whole run.
            out.events.clear();

            // With a steady input of 0.5, an output of nothing but zeros marks a block that was
            // not rendered. Such a block may coincide with a load, so it is told apart here.
            for (uint32_t i = 0; i < frames && ! block.sounding; ++i)
                block.sounding = outputs.channel (0, 0)[i] != 0.0f;

            blocks[n] = block;
            numBlocks.store (n + 1);
        }
    });

    // The run is limited by time and not by a number of loads, so a slow machine gets fewer rounds
    // but does not take longer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);

    while (std::chrono::steady_clock::now() < until)
    {
        // What is saved here is not used again: the save is there to take the lock right before
        // the load, which applies the state saved at the start.
        ClapMemoryStreams again (1 << 16);
        state->save (plugin.get(), again.output());
        state->load (plugin.get(), saved.input());
    }

    stop.store (true);
    // The plain vectors may be read only after the audio thread has ended, as the join guarantees.
    audio.join();
    // The callback refers to local variables while the host outlives this function, so it must not
    // remain set.
    host.onFlushRequest = nullptr;

    size_t sounding = 0, overlaps = 0;

    for (size_t b = 0; b < numBlocks.load(); ++b)
    {
        if (! blocks[b].sounding)
            continue;

        ++sounding;

        // A block from 10 to 14 overlaps with a mark of 12, not with one of 9. Stopping at the
        // first hit counts each block once, however many parameters the load changed in it.
        for (size_t f = 0; f < numFlushMarks.load(); ++f)
            if (flushMarks[f] > blocks[b].start && flushMarks[f] < blocks[b].end)
            {
                ++overlaps;
                break;
            }
    }

    // This host marks a block's end only once the call has returned: an audio thread that is
    // preempted between the plug-in's last step and that mark makes a finished block look
    // like an overlap now and then. Blocks that really run through a load come by the
    // hundred in this time.
    EXPECT_GT (sounding, 0u);
    // Together with the check above it rules out an empty success: there have to be both rendered
    // blocks and loads that changed something.
    EXPECT_GT (numFlushMarks.load(), 0u);
    EXPECT_LE (overlaps, 2u);
    plugin->deactivate (plugin.get());
}

TEST_F (PlinthVantaClapTest, StateRoundTripsIntoAFreshInstance)
{
    ClapInstance source (*module, host, ourId);
    ASSERT_TRUE (source->init (source.get()));
    auto ids = parameterIds (source);

    // Eight of the twelve parameters, each away from its default, so that a fresh instance cannot
    // pass by simply keeping its own values.
    const std::map<clap_id, double> changed {
        { ids.at ("LFO Rate"), 0.125 }, { ids.at ("LFO Phase"), 0.75 }, { ids.at ("LFO Wave"), 7.0 },
        { ids.at ("LFO Sync"), 0.0 },   { ids.at ("Balance"), 0.3 },    { ids.at ("Vanta"), 0.0 },
        { ids.at ("Mix"), 0.4 },        { ids.at ("Bypass"), 0.0 },
    };
    flushValues (source, changed);

    ClapMemoryStreams streams (7);
    const auto* sourceState = source.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_NE (sourceState, nullptr);
    ASSERT_TRUE (sourceState->save (source.get(), streams.output()));
    ASSERT_GT (streams.data.size(), 7u);

    ClapInstance restored (*module, host, ourId);
    ASSERT_TRUE (restored->init (restored.get()));
    // Taken after init and right before the load, so that earlier requests to the shared host do
    // not count.
    const auto flushesBefore = host.flushRequests.load();
    const auto* restoredState = restored.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (restoredState->load (restored.get(), streams.input()));

    // Goes over all twelve, the untouched ones included. It compares with the source and not with
    // the numbers above, because 0.3 or 0.4 may come back rounded to single precision.
    for (auto& [name, id] : ids)
        EXPECT_EQ (valueOf (restored, id), valueOf (source, id)) << name;

    // The load changed parameters behind the host's back: it hears of them as output events.
    EXPECT_GT (host.flushRequests.load(), flushesBefore);
    ClapOutputEvents out;
    // No input events at all: a host may flush just to collect what the plug-in has to report.
    params (restored)->flush (restored.get(), nullptr, out.get());

    for (auto& [id, value] : changed)
    {
        // Searched from the back, because the last event of a parameter is the one a host ends up
        // with. The capture copies the id by name, since C++17 lambdas cannot capture a structured
        // binding directly.
        const auto found = std::find_if (out.events.rbegin(), out.events.rend(), [id = id] (auto& e)
                                         { return e.type == CLAP_EVENT_PARAM_VALUE && e.id == id; });
        ASSERT_NE (found, out.events.rend());
        EXPECT_EQ (found->value, valueOf (restored, id));
    }

    // each change inside a gesture of its parameter
    const auto countOf = [&out] (uint16_t type)
    { return std::count_if (out.events.begin(), out.events.end(), [type] (auto& e) { return e.type == type; }); };
    // Equal counts mean that no gesture stays open, which a host could take for a control still
    // being held.
    EXPECT_EQ (countOf (CLAP_EVENT_PARAM_GESTURE_BEGIN), countOf (CLAP_EVENT_PARAM_GESTURE_END));
    EXPECT_GE (countOf (CLAP_EVENT_PARAM_GESTURE_BEGIN), (std::ptrdiff_t) changed.size());

    // A second flush has to be empty: an event is delivered once and then forgotten.
    ClapOutputEvents none;
    params (restored)->flush (restored.get(), nullptr, none.get());
    EXPECT_TRUE (none.events.empty());
}

TEST_F (PlinthVantaClapTest, CallsInTheWrongStateOrWithBadInputFailSafely)
{
    const auto* factory = module->getFactory();
    // An unknown id, no host and no id: each has to give null and not a half-made instance.
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.Brightmoss.Other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, ourId), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.get(), nullptr), nullptr);

    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin);

    // before init
    const auto* p = params (plugin);
    ASSERT_NE (p, nullptr);
    // Before init the extension is there but has nothing to list, so a host that asks too early
    // gets zeros and refusals.
    EXPECT_EQ (p->count (plugin.get()), 0u);
    clap_param_info_t info {};
    EXPECT_FALSE (p->get_info (plugin.get(), 0, &info));
    double value = 0.0;
    EXPECT_FALSE (p->get_value (plugin.get(), 0, &value));
    p->flush (plugin.get(), nullptr, nullptr);
    EXPECT_FALSE (plugin->activate (plugin.get(), testRate, 1, blockFrames));

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    ClapInputEvents in;
    ClapOutputEvents out;
    EXPECT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_ERROR);

    ASSERT_TRUE (plugin->init (plugin.get()));
    // A second init on a running instance has to be refused. The checks below go on using the
    // first.
    EXPECT_FALSE (plugin->init (plugin.get()));
    auto ids = parameterIds (plugin);

    // process before activate
    EXPECT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out), CLAP_PROCESS_ERROR);
    EXPECT_EQ (plugin->process (plugin.get(), nullptr), CLAP_PROCESS_ERROR);

    // unknown parameter ids and values that are no numbers
    constexpr clap_id unknown = 0x12345678;
    char text[32] {};
    EXPECT_FALSE (p->get_value (plugin.get(), unknown, &value));
    EXPECT_FALSE (p->value_to_text (plugin.get(), unknown, 0.5, text, sizeof (text)));
    EXPECT_FALSE (p->text_to_value (plugin.get(), unknown, "1", &value));
    // The id is valid here and in the next line, so the refusal has to come from the missing
    // buffer or text.
    EXPECT_FALSE (p->value_to_text (plugin.get(), ids.at ("Mix"), 0.5, nullptr, 0));
    EXPECT_FALSE (p->text_to_value (plugin.get(), ids.at ("Mix"), nullptr, &value));
    // Three bad values in one flush: the unknown id and the NaN are skipped, leaving "Mix" at its
    // default of 1, while 7 is limited to the maximum of "Balance", which is 1. One bad event must
    // not spoil the others.
    flushValues (plugin, { { unknown, 1.0 }, { ids.at ("Mix"), std::nan ("") }, { ids.at ("Balance"), 7.0 } });
    EXPECT_EQ (valueOf (plugin, ids.at ("Mix")), 1.0);
    EXPECT_EQ (valueOf (plugin, ids.at ("Balance")), 1.0);

    // state streams that are missing, empty or cut short
    const auto* state = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    EXPECT_FALSE (state->load (plugin.get(), nullptr));
    EXPECT_FALSE (state->save (plugin.get(), nullptr));

    ClapMemoryStreams empty (64);
    EXPECT_FALSE (state->load (plugin.get(), empty.input()));

    ClapMemoryStreams saved (64);
    ASSERT_TRUE (state->save (plugin.get(), saved.output()));
    ClapMemoryStreams cut (64);
    // The first half of a valid state: it begins as it should and breaks off, so checking the
    // beginning alone is not enough.
    cut.data.assign (saved.data.begin(), saved.data.begin() + (std::ptrdiff_t) (saved.data.size() / 2));
    EXPECT_FALSE (state->load (plugin.get(), cut.input()));

    // In CLAP a read of -1 is an error and 0 is the end of the stream, so this differs from the
    // empty stream above.
    clap_istream_t failing { nullptr, [] (const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (state->load (plugin.get(), &failing));
    // A stream that accepts no bytes: a save that simply retried until all is written would never
    // return.
    clap_ostream_t full { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; } };
    EXPECT_FALSE (state->save (plugin.get(), &full));

    // activation with impossible settings, and twice
    EXPECT_FALSE (plugin->activate (plugin.get(), 0.0, 1, blockFrames));
    EXPECT_FALSE (plugin->activate (plugin.get(), testRate, 1, 0));
    // NaN compares false with everything, so a test such as rate <= 0 alone would let it through.
    EXPECT_FALSE (plugin->activate (plugin.get(), std::nan (""), 1, blockFrames));

    // a host's maximum far beyond any real block costs no memory: such blocks run in parts
    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, (uint32_t) std::numeric_limits<int32_t>::max()));
    // 20000 frames lie within the promised maximum and are still far more than the blocks used
    // elsewhere here.
    ClapAudioPorts hugeInputs ({ 2, 2 }, 20000), hugeOutputs ({ 2 }, 20000);
    EXPECT_EQ (processClapBlock (plugin.get(), hugeInputs, hugeOutputs, 20000, in, out), CLAP_PROCESS_CONTINUE);
    plugin->deactivate (plugin.get());

    ASSERT_TRUE (plugin->activate (plugin.get(), testRate, 1, blockFrames));
    // Refused because the instance is already active. It stays active with the first settings for
    // the checks below.
    EXPECT_FALSE (plugin->activate (plugin.get(), testRate, 1, blockFrames));

    // missing buffers and a block longer than promised
    ClapAudioPorts noInputs ({}, blockFrames), longOutputs ({ 2 }, blockFrames * 3);
    // 768 frames after a promise of 256, and without any input port: the plug-in has to process it
    // all the same.
    EXPECT_EQ (processClapBlock (plugin.get(), noInputs, longOutputs, blockFrames * 3, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (processClapBlock (plugin.get(), inputs, outputs, 0, in, out), CLAP_PROCESS_CONTINUE);

    // Claims two inputs and one output while the buffer pointers are null, so the counts alone
    // must not lead to an access.
    clap_process_t noBuffers {};
    noBuffers.frames_count = blockFrames;
    noBuffers.audio_inputs_count = 2;
    noBuffers.audio_outputs_count = 1;
    EXPECT_EQ (plugin->process (plugin.get(), &noBuffers), CLAP_PROCESS_CONTINUE);

    // Says it is a parameter value, but its size covers only the header. Reading the id or value
    // would run past its end, so the size has to be checked before the type is trusted.
    clap_event_header_t shortEvent { sizeof (clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    ClapInputEvents malformed;
    malformed.addRaw (shortEvent);
    EXPECT_EQ (processClapBlock (plugin.get(), inputs, outputs, blockFrames, malformed, out), CLAP_PROCESS_CONTINUE);

    plugin->deactivate (plugin.get());
    // The instance is inactive by now, so the second call has nothing to undo and must do no harm.
    plugin->deactivate (plugin.get());
}

TEST_F (PlinthVantaClapTest, EntryCountsRepeatedInitAndDeinit)
{
    const auto* entry = module->getEntry();
    // Two more on top of the init that loading the module made, three in all. The two calls of
    // deinit below bring it back to one.
    ASSERT_TRUE (entry->init (PLINTH_CLAP_MODULE));
    ASSERT_TRUE (entry->init (PLINTH_CLAP_MODULE));
    entry->deinit();
    entry->deinit();

    // the module's own init still holds: instances work, and the main thread serves timers
    ClapInstance plugin (*module, host, ourId);
    ASSERT_TRUE (plugin);
    ASSERT_TRUE (plugin->init (plugin.get()));
    // Instances depend on timers for their main thread work, so one registered after the extra
    // deinit calls shows that this service survived them.
    EXPECT_FALSE (host.timers.empty());
    host.fireTimers (plugin.get());
    plugin->on_main_thread (plugin.get());
}
} // namespace
