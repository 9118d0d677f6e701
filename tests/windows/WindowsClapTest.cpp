// PlinthVanta.clap for Windows, loaded through clap_entry by the CLAP test host of the Linux
// hosting tests, cross-built: what a Windows CLAP host sees of the module and its audio.

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/OurClapDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

namespace
{
// Each test loads or reuses one copy of the module, makes its own plug-in instances and drives
// them through the raw CLAP tables: parameters are set by a flush before activation, then audio
// runs in blocks of a fixed size, and the results are judged by level, exact samples or text. The
// module is loaded once for the whole suite, while the host object is new for each test. Two
// helpers walk the loaded image's headers to list what it exports and imports. Whatever a test
// activates it deactivates before the instance goes, and the module is unloaded after the last
// test.
constexpr double testRate = 48000.0;
constexpr uint32_t blockFrames = 512;
// Whole blocks only: 48000 / 512 is 93.75, cut to 93, so a "second" here is 93 * 512 = 47616
// frames.
constexpr int blocksPerSecond = (int) testRate / (int) blockFrames;

/** The names that a loaded DLL's export table lists. */
std::vector<std::string> exportedNames (HMODULE module)
{
    // A module handle is the address at which the image is mapped. The offsets in its headers
    // count from there, so every one of them has base added before it is followed.
    const auto* base = reinterpret_cast<const BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;

    // A zero offset means that the image has no export table; going on would read the DOS header
    // as if it were one.
    if (directory.VirtualAddress == 0)
        return names;

    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + directory.VirtualAddress);
    // The table holds offsets to the names, not the names themselves. It covers named exports
    // only, so a function exported by ordinal alone does not appear in the result.
    const auto* nameOffsets = reinterpret_cast<const DWORD*> (base + exports->AddressOfNames);

    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back (reinterpret_cast<const char*> (base + nameOffsets[i]));

    return names;
}

/** The DLLs that a loaded DLL imports from, by name, in lower case. */
std::vector<std::string> importedLibraries (HMODULE module)
{
    const auto* base = reinterpret_cast<const BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;

    // The descriptors carry no count: the array ends with a zeroed entry, found by its empty Name.
    // The directory's offset is tested first, because without an import table entry points at the
    // image's own header and its Name must not be read.
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + directory.VirtualAddress);
         directory.VirtualAddress != 0 && entry->Name != 0; ++entry)
    {
        // This copies the name out of the image, so lowering its case below leaves the loaded
        // module untouched.
        std::string name (reinterpret_cast<const char*> (base + entry->Name));
        // Import tables spell names in mixed case, as in KERNEL32.dll, and the caller searches in
        // lower case. The parameter is unsigned because std::tolower is undefined for negative
        // values other than EOF.
        std::transform (name.begin(), name.end(), name.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        names.push_back (name);
    }

    return names;
}

// The channel count of each port on one side, in port order. A plug-in without the extension gives
// an empty list, and a port whose info is refused is left out, so either shows up as a mismatch
// with the expected list.
std::vector<uint32_t> portChannels (const ClapInstance& plugin, bool isInput)
{
    std::vector<uint32_t> channels;
    const auto* ports = plugin.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);

    for (uint32_t i = 0; ports != nullptr && i < ports->count (plugin.get(), isInput); ++i)
    {
        clap_audio_port_info_t info {};

        if (ports->get (plugin.get(), i, isInput, &info))
            channels.push_back (info.channel_count);
    }

    return channels;
}
} // namespace

class WindowsClap : public ::testing::Test
{
protected:
    // Loading once per suite spares each test a load, but state global to the DLL carries over
    // from test to test.
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (PLINTH_CLAP_MODULE); }
    static void TearDownTestSuite() { module.reset(); }

    // A fatal failure here keeps the test body from running, so the tests use the module without
    // checking it again.
    void SetUp() override { ASSERT_TRUE (module->isLoaded()) << module->getError(); }

    /** An instance after init, with "Mix", depths and such set through a flush. */
    std::unique_ptr<ClapInstance> makeInstance (const std::map<std::string, double>& values = {})
    {
        // The instance refers to this fixture's host, so it has to be destroyed before the
        // fixture; a local variable of the test is.
        auto instance = std::make_unique<ClapInstance> (*module, host, ourId);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method returns
        // a pointer. Failure reaches the caller as nullptr, which each test asserts against.
        EXPECT_TRUE (*instance);

        if (! *instance || ! (*instance)->init (instance->get()))
            return nullptr;

        // This comes before any activate, so the values are in place when the first block is
        // processed.
        flush (*instance, values);
        return instance;
    }

    // The helpers below use the result unchecked, so they need a plug-in that offers the
    // parameters extension.
    const clap_plugin_params_t* params (const ClapInstance& plugin) const
    {
        return plugin.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    }

    // Searches the parameters by exact, case-sensitive name, so the tests need no table of ids. A
    // name that is not found fails the test but does not stop it, and the invalid id goes on to
    // the caller.
    clap_id idOf (const ClapInstance& plugin, const std::string& name) const
    {
        const auto* p = params (plugin);

        for (uint32_t i = 0; i < p->count (plugin.get()); ++i)
        {
            clap_param_info_t info {};

            if (p->get_info (plugin.get(), i, &info) && name == info.name)
                return info.id;
        }

        ADD_FAILURE() << "no parameter " << name;
        return CLAP_INVALID_ID;
    }

    // Sets parameters without processing audio. Values are in each parameter's own range, not
    // scaled to 0 to 1: "LFO Wave" takes 9.0, for example.
    void flush (const ClapInstance& plugin, const std::map<std::string, double>& values) const
    {
        ClapInputEvents in;

        // A map iterates in the order of its keys, so the events go in by name and not as the
        // caller wrote them: "Balance" comes before "LFO Rate", and that before "LFO Sync".
        for (const auto& [name, value] : values)
            in.addParameterValue (idOf (plugin, name), value);

        // The call needs somewhere to put events from the plug-in; what lands here is dropped.
        ClapOutputEvents out;
        params (plugin)->flush (plugin.get(), in.get(), out.get());
    }

    double valueOf (const ClapInstance& plugin, const std::string& name) const
    {
        // A start value that no test expects, so a call that writes nothing is not mistaken for a
        // parameter at 0.
        double value = -1.0;
        EXPECT_TRUE (params (plugin)->get_value (plugin.get(), idOf (plugin, name), &value)) << name;
        return value;
    }

    std::string textOf (const ClapInstance& plugin, const std::string& name, double value) const
    {
        char text[CLAP_NAME_SIZE] {};
        return params (plugin)->value_to_text (plugin.get(), idOf (plugin, name), value, text, sizeof (text))
                   ? std::string (text)
                   : std::string ("<none>");
    }

    // Runs one full block with no parameter events, so settings stay as the last flush or load
    // left them. Its length is the maximum that the tests pass to activate.
    static clap_process_status process (const ClapInstance& plugin, ClapAudioPorts& inputs, ClapAudioPorts& outputs)
    {
        const ClapInputEvents in;
        ClapOutputEvents out;
        return processClapBlock (plugin.get(), inputs, outputs, blockFrames, in, out);
    }

    // Energy of one output block over both channels, 1024 samples. A sine of amplitude 0.4 has a
    // mean square of 0.08, so at unchanged level it gives about 82.
    static double sumOfSquares (ClapAudioPorts& outputs)
    {
        double sum = 0.0;

        for (size_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < blockFrames; ++i)
                sum += (double) outputs.channel (0, c)[i] * outputs.channel (0, c)[i];

        return sum;
    }

    static inline std::unique_ptr<ClapModule> module;
    // New for each test, so its count of restart requests does not carry over.
    ClapTestHost host;
};

TEST_F (WindowsClap, IsOneDllThatExportsOnlyClapEntry)
{
    // Finds the module that the fixture already loaded, by its file name. This adds no reference,
    // so there is nothing to free.
    const auto library = GetModuleHandleW (L"PlinthVanta.clap");
    ASSERT_NE (library, nullptr);

    // Compares the whole list, so one extra export fails as surely as a missing clap_entry.
    EXPECT_EQ (exportedNames (library), std::vector<std::string> { "clap_entry" });

    // the C++ runtime, the threads library and the codecs are inside: a host loads the file
    // from anywhere, with nothing beside it
    for (const auto& name : importedLibraries (library))
        for (const auto* bundled : { "libstdc++", "libgcc", "libwinpthread", "zlib", "libpng", "libjpeg", "libflac" })
            EXPECT_EQ (name.find (bundled), std::string::npos) << name;
}

TEST_F (WindowsClap, FactoryDescribesOneStereoEffect)
{
    const auto* factory = module->getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    expectOurDescriptor (factory->get_plugin_descriptor (factory, 0));
    // An unknown id has to be refused, not answered with the one plug-in there is.
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.Brightmoss.Other"), nullptr);
}

TEST_F (WindowsClap, HasAStereoMainPairAndAStereoSideChain)
{
    auto plugin = makeInstance();
    ASSERT_NE (plugin, nullptr);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ (portChannels (*plugin, true), (std::vector<uint32_t> { 2, 2 }));
    EXPECT_EQ (portChannels (*plugin, false), (std::vector<uint32_t> { 2 }));

    const auto* ports = plugin->extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info_t mainIn {}, sideIn {}, mainOut {};
    ASSERT_TRUE (ports->get (plugin->get(), 0, true, &mainIn));
    ASSERT_TRUE (ports->get (plugin->get(), 1, true, &sideIn));
    ASSERT_TRUE (ports->get (plugin->get(), 0, false, &mainOut));

    EXPECT_NE (mainIn.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    // The main port is the one at index 0; a second input flagged as main would leave a host
    // unsure where to send the track.
    EXPECT_EQ (sideIn.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    EXPECT_NE (mainOut.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    EXPECT_STREQ (mainIn.port_type, CLAP_PORT_STEREO);
    EXPECT_STREQ (sideIn.port_type, CLAP_PORT_STEREO);
    // The pair lets a host use one buffer for main input and output. The side chain names no
    // partner, so its buffer is not to be overwritten with output.
    EXPECT_EQ (mainIn.in_place_pair, mainOut.id);
    EXPECT_EQ (sideIn.in_place_pair, CLAP_INVALID_ID);
}

TEST_F (WindowsClap, ShowsTheTwelveParametersAndTheirTexts)
{
    auto plugin = makeInstance();
    ASSERT_NE (plugin, nullptr);
    const auto* p = params (*plugin);
    // Fatal, because the loop below asks for twelve indices.
    ASSERT_EQ (p->count (plugin->get()), 12u);

    // In index order, the order in which a host lists them.
    const char* const names[] { "LFO Rate", "LFO Phase", "LFO Wave", "LFO Sync", "Balance", "Tremolo",
                                "Vibrato",  "Panner",    "Vanta",    "Vanta Speed", "Mix", "Bypass" };

    for (uint32_t i = 0; i < 12; ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (p->get_info (plugin->get(), i, &info));
        EXPECT_STREQ (info.name, names[i]);
    }

    // the ids hosts keep in their projects are those of the Linux module
    EXPECT_EQ (idOf (*plugin, "LFO Rate"), 0x7534e6aau);
    // An id that changed would cut saved automation off from its parameter, even with the name
    // unchanged.
    EXPECT_EQ (idOf (*plugin, "Bypass"), 0x34540dcdu);

    struct TextCase
    {
        const char* parameter;
        double value;
        const char* text;
    };

    // the texts cross the DLL boundary as UTF-8, the degree sign included
    const TextCase cases[] {
        { "LFO Rate", 0.0, "4 BARS" },       { "LFO Rate", 0.5, "1/4" },  { "LFO Phase", 0.5, "180\xc2\xb0" },
        { "LFO Wave", 9.0, "S&H" },          { "Balance", 0.53, "52%" },  { "Vanta", 0.0, "Stop" },
        { "Vanta Speed", 1.0, "10.00sec" },  { "Bypass", 1.0, "on" },
    };

    for (const auto& c : cases)
    {
        // The left side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ (textOf (*plugin, c.parameter, c.value), c.text) << c.parameter << " " << c.value;

        double parsed = -1.0;
        EXPECT_TRUE (p->text_to_value (plugin->get(), idOf (*plugin, c.parameter), c.text, &parsed)) << c.text;
        // Compares texts, not values, because a text is coarser than the value behind it: "52%"
        // need not read back as 0.53, only as a value that shows "52%" again.
        EXPECT_EQ (textOf (*plugin, c.parameter, parsed), c.text) << "read back from " << c.text;
    }

    // "LFO Rate" reads in Hz once "LFO Sync" is off
    flush (*plugin, { { "LFO Sync", 0.0 } });
    // The same 0.5 that read "1/4" above, so only the sync setting can have changed the text.
    EXPECT_EQ (textOf (*plugin, "LFO Rate", 0.5), "4.47 Hz");
}

TEST_F (WindowsClap, ProcessesTheMainInputAndTheSideChainWithThreeSamplesOfLatency)
{
    // with the effects' depths at 0, "Balance" 0 passes only the main input and 1 only the
    // side chain; with "Mix" 0 the output is the main input, delayed by the latency
    struct Case
    {
        const char* what;
        double balance, mix;
        // The first two say which input carries the tone, the last whether the output should be
        // heard.
        bool mainSounds, sideSounds, sounds;
    };

    // Each input is tried at both ends of the balance, so a leak from the wrong input shows as
    // well as a missing signal.
    const Case cases[] {
        { "main input, balance 0", 0.0, 1.0, true, false, true },
        { "side chain, balance 0", 0.0, 1.0, false, true, false },
        { "main input, balance 1", 1.0, 1.0, true, false, false },
        { "side chain, balance 1", 1.0, 1.0, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = makeInstance ({ { "Balance", c.balance }, { "Mix", c.mix }, { "Tremolo", 0.0 },
                                      { "Vibrato", 0.0 }, { "Panner", 0.0 } });
        ASSERT_NE (plugin, nullptr);
        // Blocks may be 1 to 512 frames long; the tests send 512.
        ASSERT_TRUE ((*plugin)->activate (plugin->get(), testRate, 1, blockFrames));

        ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
        double energy = 0.0;

        // 93 / 2 gives 46 blocks, of which the last 44 are measured.
        for (int block = 0; block < blocksPerSecond / 2; ++block)
        {
            for (size_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < blockFrames; ++i)
                {
                    // The phase counts frames from the start of the run, so the tone, about 153
                    // Hz, goes on without a jump from block to block.
                    const auto tone = 0.4f * (float) std::sin (0.02 * (double) (block * (int) blockFrames + (int) i));
                    // The input that should be quiet is written with zeros too, so that the tone
                    // is on one input alone.
                    inputs.channel (0, ch)[i] = c.mainSounds ? tone : 0.0f;
                    inputs.channel (1, ch)[i] = c.sideSounds ? tone : 0.0f;
                }

            ASSERT_EQ (process (*plugin, inputs, outputs), CLAP_PROCESS_CONTINUE);

            // once the balance has glided to its value
            if (block >= 2)
                energy += sumOfSquares (outputs);
        }

        // The bounds lie far apart: 44 blocks at unchanged level would add up to about 3600, while
        // a silent output may hold no more than rounding residue.
        if (c.sounds)
            EXPECT_GT (energy, 100.0);
        else
            EXPECT_LT (energy, 1.0e-6);

        (*plugin)->deactivate (plugin->get());
    }

    // "Mix" 0: the dry input, 3 samples late, which the host hears of after its restart
    auto plugin = makeInstance ({ { "Mix", 0.0 } });
    ASSERT_NE (plugin, nullptr);
    const auto* latency = plugin->extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_TRUE ((*plugin)->activate (plugin->get(), testRate, 1, blockFrames));
    // While the plug-in is active the reported latency stays at its old value; the new one shows
    // only after the deactivate below.
    EXPECT_EQ (latency->get (plugin->get()), 0u);
    // Read after activate, so the comparison counts only requests made while processing.
    const auto restartsBefore = host.restartRequests.load();

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    // Whole runs are kept because the delay crosses block edges: out[512], the first sample of the
    // second block, is compared with in[509] from the first.
    std::vector<float> in, out;

    for (int block = 0; block < 4; ++block)
    {
        for (size_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < blockFrames; ++i)
                inputs.channel (0, ch)[i] = 0.3f * (float) std::sin (0.011 * (double) (block * (int) blockFrames + (int) i));

        ASSERT_EQ (process (*plugin, inputs, outputs), CLAP_PROCESS_CONTINUE);
        // Copied at once, since the next block overwrites the same buffers.
        in.insert (in.end(), inputs.channel (0, 0), inputs.channel (0, 0) + blockFrames);
        out.insert (out.end(), outputs.channel (0, 0), outputs.channel (0, 0) + blockFrames);
    }

    // Exactly one request in four blocks; a plug-in that asked again in each block would fail
    // here.
    EXPECT_EQ (host.restartRequests.load(), restartsBefore + 1);
    (*plugin)->deactivate (plugin->get());
    // Fatal, since the comparison below is built on a delay of 3. It covers samples 441 to 2047
    // and wants them bit for bit equal, so the dry path may not even round.
    ASSERT_EQ (latency->get (plugin->get()), 3u);

    // the dry copy's delay glides to the latency over its first 441 samples
    for (size_t i = 441; i < out.size(); ++i)
        ASSERT_EQ (out[i], in[i - 3]) << "sample " << i;
}

TEST_F (WindowsClap, StateRoundTripsIntoAFreshInstance)
{
    const std::map<std::string, double> changed {
        { "LFO Rate", 0.125 }, { "LFO Phase", 0.75 }, { "LFO Wave", 7.0 }, { "LFO Sync", 0.0 },
        { "Balance", 0.3 },    { "Vanta", 0.0 },      { "Mix", 0.4 },      { "Bypass", 0.0 },
    };
    auto source = makeInstance (changed);
    ASSERT_NE (source, nullptr);

    // a stream that takes a few bytes a call, so that both sides must loop
    ClapMemoryStreams streams (7);
    ASSERT_TRUE (source->extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (source->get(), streams.output()));
    // More than 7 bytes means that saving took at least two writes, so the loop was really
    // exercised.
    ASSERT_GT (streams.data.size(), 7u);

    auto restored = makeInstance();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (restored->extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (restored->get(), streams.input()));

    for (const auto& [name, value] : changed)
    {
        // Exact, because the state must not lose precision between two instances.
        EXPECT_EQ (valueOf (*restored, name), valueOf (*source, name)) << name;
        // Guards against both instances agreeing on a wrong value, such as the default. The
        // tolerance leaves room for rounding: 0.3 in single precision is off by about 1.2e-8.
        EXPECT_NEAR (valueOf (*restored, name), value, 1.0e-6) << name;
    }

    // a cut-off state is refused and changes nothing
    ClapMemoryStreams cut (64);
    // Keeps the first half, so the beginning is intact and only the end is missing.
    cut.data.assign (streams.data.begin(), streams.data.begin() + (std::ptrdiff_t) (streams.data.size() / 2));
    auto fresh = makeInstance();
    ASSERT_NE (fresh, nullptr);
    EXPECT_FALSE (fresh->extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (fresh->get(), cut.input()));
    // The saved state holds 0.4 for "Mix", so a load that applied values before finding the end
    // missing would show here.
    EXPECT_EQ (valueOf (*fresh, "Mix"), 1.0);
}

TEST_F (WindowsClap, ResetSilencesWhatEarlierBlocksLeft)
{
    auto plugin = makeInstance();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE ((*plugin)->activate (plugin->get(), testRate, 1, blockFrames));

    ClapAudioPorts inputs ({ 2, 2 }, blockFrames), outputs ({ 2 }, blockFrames);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::minstd_rand random (11);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);

    for (int block = 0; block < 50; ++block)
    {
        for (size_t port = 0; port < 2; ++port)
            for (size_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < blockFrames; ++i)
                    inputs.channel (port, ch)[i] = noise (random);

        ASSERT_EQ (process (*plugin, inputs, outputs), CLAP_PROCESS_CONTINUE);
    }

    // Without sound just before the reset, the silence after it would prove nothing.
    ASSERT_GT (sumOfSquares (outputs), 1.0);

    {
        // CLAP has reset called on the audio thread, so it runs inside this scope. The braces end
        // the scope before deactivate, which belongs to the main thread.
        const ClapTestHost::AudioThreadScope audioThread;
        (*plugin)->reset (plugin->get());
    }

    // Nothing writes to these buffers, so the test relies on them starting out at zero.
    ClapAudioPorts silence ({ 2, 2 }, blockFrames);
    float peak = 0.0f;

    // 20 blocks are 10240 frames, about 213 ms, time for delayed or ringing sound to come out, not
    // just the first block.
    for (int block = 0; block < 20; ++block)
    {
        ASSERT_EQ (process (*plugin, silence, outputs), CLAP_PROCESS_CONTINUE);

        for (size_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < blockFrames; ++i)
                peak = std::max (peak, std::abs (outputs.channel (0, ch)[i]));
    }

    EXPECT_LE (peak, 1.0e-6f) << "sound of the blocks before the reset";
    (*plugin)->deactivate (plugin->get());
}

TEST_F (WindowsClap, HearsNonFiniteInputAsSilenceAndCarriesOn)
{
    // two instances hear the same noise; one gets a block of NaN and infinities on some of
    // its inputs: no output sample may be non-finite, and a second later both sound alike
    struct Case
    {
        const char* where;
        // An inclusive range of input ports: 0 is the main input, 1 the side chain.
        size_t firstPort, lastPort;
    };

    const Case cases[] { { "main input", 0, 0 }, { "side chain", 1, 1 }, { "both inputs", 0, 1 } };
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // Block 46, so both instances have been running for about half a second when the bad block
    // comes.
    constexpr int badBlock = blocksPerSecond / 2;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto plugin = makeInstance(), reference = makeInstance();
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (reference, nullptr);
        ASSERT_TRUE ((*plugin)->activate (plugin->get(), testRate, 1, blockFrames));
        ASSERT_TRUE ((*reference)->activate (reference->get(), testRate, 1, blockFrames));

        ClapAudioPorts inputs ({ 2, 2 }, blockFrames), cleanInputs ({ 2, 2 }, blockFrames);
        ClapAudioPorts outputs ({ 2 }, blockFrames), referenceOutputs ({ 2 }, blockFrames);
        // Made anew for each case, so all three hear the same noise.
        std::minstd_rand random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        int nonFinite = 0;
        double energy = 0.0, referenceEnergy = 0.0;

        // 46 + 2 * 93 gives 232 blocks, numbered 0 to 231.
        for (int block = 0; block < badBlock + 2 * blocksPerSecond; ++block)
        {
            for (size_t port = 0; port < 2; ++port)
                for (size_t ch = 0; ch < 2; ++ch)
                    for (uint32_t i = 0; i < blockFrames; ++i)
                    {
                        // Drawn once and used for both instances; a draw for each would give them
                        // different noise.
                        const auto sample = noise (random);
                        cleanInputs.channel (port, ch)[i] = sample;
                        // Every third sample of the bad block, so good and bad samples alternate
                        // within it.
                        const auto poisoned = block == badBlock && port >= c.firstPort && port <= c.lastPort && i % 3 == 0;
                        // The kinds repeat every 12 samples: 0 is NaN, 3 is minus infinity, 6 is
                        // NaN, 9 is plus infinity.
                        inputs.channel (port, ch)[i] = ! poisoned ? sample
                                                       : i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                                    : (i % 4 == 1 ? inf : -inf);
                    }

            ASSERT_EQ (process (*plugin, inputs, outputs), CLAP_PROCESS_CONTINUE);
            ASSERT_EQ (process (*reference, cleanInputs, referenceOutputs), CLAP_PROCESS_CONTINUE);

            for (size_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < blockFrames; ++i)
                    nonFinite += std::isfinite (outputs.channel (0, ch)[i]) ? 0 : 1;

            // Blocks 140 to 231 are measured, 92 in all, which leaves the plug-in a second to
            // recover.
            if (block > badBlock + blocksPerSecond)
            {
                energy += sumOfSquares (outputs);
                referenceEnergy += sumOfSquares (referenceOutputs);
            }
        }

        // Counted over the whole run, the bad block included, and not fatal, so the level is still
        // reported.
        EXPECT_EQ (nonFinite, 0);
        // Also keeps the division below away from zero.
        ASSERT_GT (referenceEnergy, 1.0) << "the clean run is silent";
        // The root turns an energy ratio into a level ratio: 0.9 to 1.1 allows energies from 0.81
        // to 1.21 of the clean run. A NaN left in the energy fails this too.
        EXPECT_NEAR (std::sqrt (energy / referenceEnergy), 1.0, 0.1) << "level after the bad block, relative to the clean run";

        (*plugin)->deactivate (plugin->get());
        (*reference)->deactivate (reference->get());
    }
}
