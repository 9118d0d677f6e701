/*
 * Plays generated signals through a fresh processor under a fixed script of parameter changes and
 * folds the results into one 64-bit number per run. One function lists the configurations, another
 * plays a single configuration, and the first test looks each result up in the recorded table by
 * the run's name. That name is the only link between the two, so a renamed or added run fails
 * until it has an entry. The second test plays a few runs twice to show that nothing carries over
 * or varies between calls.
 */
#include "plugin/PlinthVantaProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The whole chain's output, hashed over scripted runs, against the hashes that the chain
// gave before its code was last reorganised or sped up. Any change of a single bit of
// output, the display phase or the latency fails here; the runs cover every wave shape and
// the random-smooth mode, free and tempo-synced rates with the transport playing, stopped
// and jumping, spin-ups and spin-downs, depth, phase, balance and mix changes, the bypass
// crossfade, click samples, every bus layout and several block sizes. The random sources
// are seeded so that the runs repeat.
//
// A deliberate change of the output has to record new hashes: run with
// PLINTH_PRINT_CHAIN_HASHES=1 and paste the printed table.

namespace
{
struct ScriptedPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double timeInSeconds = 0.0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSeconds (timeInSeconds);
        // The factor suits the 48 kHz runs. Those at 44.1 and 96 kHz are free runs of ten steps in
        // which the time stays at 0, so the position is 0 there as well.
        info.setTimeInSamples ((juce::int64) (timeInSeconds * 48000.0));
        info.setIsPlaying (playing);
        return info;
    }
};

// Each byte is xored in and the value multiplied, so the order of the bytes counts as well as
// their content. The product wraps modulo 2^64, which is well defined for unsigned numbers.
// Changing either constant changes all the recorded hashes.
struct Fnv
{
    std::uint64_t value = 1469598103934665603ull;

    void add (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        for (size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }

    // Hashes the bytes in memory, so the type matters: the same number held as float and as double
    // gives different hashes. A type with padding bytes would not repeat reliably.
    template <typename T>
    void add (T x) { add (&x, sizeof (x)); }
};

// The order is used as an index into the rate names in allRuns, so the two have to change
// together.
enum class Rate
{
    free,
    syncedPlaying,
    syncedStopped
};

// Filled by position in the run list: main input, main output, side chain.
struct Layout
{
    juce::AudioChannelSet in, out, side;
};

struct Run
{
    // The key into the recorded table, so it has to be unique.
    std::string name;
    int wave = 0;            // 0 .. 9 through the parameter, 10 the random-smooth mode
    Rate rate = Rate::free;
    Layout layout { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    double sampleRate = 48000.0;
    // The script also sends blocks of 1000 samples, longer than this, so the runs include blocks
    // that the processor has to split.
    int preparedSize = 512;
    bool sidechainSwitchedOff = false;
    int steps = 20;
    bool steady = false;     // depths, balance, mix and spin held: long stretches of settled ramps
};

constexpr int randomSmooth = 10;

// Every random source of the chain, seeded from one number. The parameters' construction
// has armed clicks with unseeded draws already: the click slot starts again from 0.
void seedRandomSources (PlinthVantaProcessor& p, juce::int64 seed)
{
    // Seeds are handed out by position. Wave 0 starts from 4242 here, the next four sources get
    // 4243 to 4246, and each drift stage takes three more, up to 4252. A source inserted in the
    // middle would shift all the later seeds and with them the hashes.
    p.random.setSeed (seed);
    p.clicks.index = 0;

    p.engine.tremoloLfo.random.setSeed (++seed);
    p.engine.vibratoOutput.random.setSeed (++seed);
    p.engine.panOutput.random.setSeed (++seed);
    p.engine.displayLfo.random.setSeed (++seed);

    for (auto* stage : { &p.engine.mainDrift, &p.engine.sideDrift })
    {
        stage->modulator.random.setSeed (++seed);
        stage->modulator.leftLfo.reseed (++seed);
        stage->modulator.rightLfo.reseed (++seed);
    }
}

// The random-smooth mode has no parameter value: it is set on the units after every update.
void forceWave (PlinthVantaProcessor& p, int wave)
{
    for (auto* spin : p.engine.spinUnits())
        spin->setLfoWave (wave);
}

// The amplitudes add up to 0.95, so the input stays within full scale. The channel number shifts
// the slow sine and multiplies the frequency of the fast one, so the channels differ in more than
// level.
float mainSignal (juce::int64 i, int channel)
{
    const auto x = (double) i;
    return (float) (0.6 * std::sin (0.0123 * x + channel) + 0.35 * std::sin (0.731 * x * (channel + 1)));
}

float sideSignal (juce::int64 i, int channel)
{
    return (float) (0.9 * std::sin (0.0031 * (double) i + 2.0 * channel));
}

// Returns 0 when the layout is refused, which the caller treats as a failure and not as a hash.
std::uint64_t hashRun (const Run& run)
{
    PlinthVantaProcessor p;
    ScriptedPlayHead head;
    juce::MidiBuffer midi;
    Fnv hash;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (run.layout.in);
    layout.inputBuses.add (run.layout.side);
    layout.outputBuses.add (run.layout.out);

    if (! p.setBusesLayout (layout))
        return 0;

    // Comes before the parameters are set, because setting them can arm clicks, and those draws
    // have to come from the seeded source.
    seedRandomSources (p, 4242 + run.wave);
    p.setPlayHead (&head);
    p.clickSamplesEnabled = true;
    p.disableSidechain = run.sidechainSwitchedOff;
    head.playing = run.rate == Rate::syncedPlaying;

    auto set = [] (juce::AudioProcessorParameter* parameter, float v) { parameter->setValueNotifyingHost (v); };

    set (p.lfoSync, run.rate == Rate::free ? 0.0f : 1.0f);
    // Ten waves spread evenly over 0 to 1, so wave 3 is 3 / 9. The random-smooth mode, 10, is held
    // at 9 here and forced on the units later.
    set (p.lfoWave, (float) juce::jmin (run.wave, 9) / 9.0f);
    set (p.vantaSpeed, 0.05f);

    if (run.steady)
        set (p.panner, 0.8f);

    p.prepareToPlay (run.sampleRate, run.preparedSize);

    // These tables have three to six entries and are read at different paces. The whole
    // combination repeats only after 60 steps, so no two steps of a run, 20 at most, share all
    // their settings.
    const int sizes[] = { 512, 64, 1, 333, 1000, 128 };
    const float tremolos[] = { 1.0f, 0.5f, 0.0f, 0.8f };
    const float vibratos[] = { 1.0f, 0.3f, 0.7f };
    const float panners[] = { 0.0f, 1.0f, 0.6f, 0.2f };
    const float balances[] = { 0.5f, 0.2f, 0.8f, 1.0f, 0.0f };
    const float mixes[] = { 1.0f, 1.0f, 0.7f, 0.0f };
    const auto channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    const auto outputs = p.getMainBusNumOutputChannels();
    const auto mainIn = p.getMainBusNumInputChannels();
    const auto sideIn = p.getChannelCountOfBus (true, 1);
    juce::int64 sample = 0;

    for (int step = 0; step < run.steps; ++step)
    {
        // the settings of this step
        if (run.steady)
        {
            // The rate changes only at every third step, so the modulation runs on for about 150
            // ms between changes.
            if (step % 3 == 0)
                set (p.lfoRate, run.rate == Rate::free ? 0.4f + 0.02f * (float) step : (float) ((step * 5 + 9) % 19) / 18.0f);

            set (p.lfoPhase, 0.25f * (float) (step % 4));
        }
        else
        {
            if (run.rate == Rate::free)
                set (p.lfoRate, 0.35f + 0.013f * (float) ((step * 7) % 23));
            else
                set (p.lfoRate, (float) ((step * 5 + 9) % 19) / 18.0f);

            set (p.lfoPhase, 0.25f * (float) (step % 4));
            set (p.tremolo, tremolos[step % 4]);
            set (p.vibrato, vibratos[step % 3]);
            set (p.panner, panners[(step + 1) % 4]);
            set (p.balance, balances[step % 5]);
            set (p.mix, mixes[step % 4]);
            // Held at 0 for a single step at 11 and for two in a row at 5 and 15, so the return to
            // 1 happens after a short and after a longer stop. Runs of ten steps reach only the
            // first pair.
            set (p.vanta, (step == 5 || step == 6 || step == 11 || step == 15 || step == 16) ? 0.0f : 1.0f);
            set (p.vantaSpeed, step == 10 || step == 15 ? 0.3f : 0.05f);
            // Out for step 8 alone and back in at step 9, so runs of ten steps also contain the
            // crossfade in both directions.
            set (p.bypass, step == 8 ? 0.0f : 1.0f);
        }

        head.bpm = (step == 12 || step == 13) ? 97.0 : 120.0;

        // A playing transport has reached about 0.65 s by now, so this is a jump backwards. In the
        // other runs the time goes from 0 to 0.5 s.
        if (step == 14)
            head.timeInSeconds = 0.5; // the transport loops back

        // Takes over a pending update and clears the flag, so that processBlock does not apply the
        // wave parameter again over the mode forced next.
        if (run.wave == randomSmooth && p.dirty.exchange (false))
            p.updateParameters();

        if (run.wave == randomSmooth)
            forceWave (p, randomSmooth);

        // about 50 ms of audio in blocks of this step's size
        const auto blockSize = sizes[(step + run.wave) % 6];
        // The division rounds down: blocks of 333 give 7, or 2331 samples, and blocks of 1000 give
        // 2. The lower limit of one block would matter only for a size above 2400.
        const auto blocks = juce::jmax (1, 2400 / blockSize);
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                for (int c = 0; c < mainIn; ++c)
                    buffer.setSample (c, i, mainSignal (sample + i, c));

                for (int c = 0; c < sideIn; ++c)
                    buffer.setSample (mainIn + c, i, sideSignal (sample + i, c));

                // Only mono in, stereo out without a side chain has such a channel. It gets a
                // fixed value in place of leftover memory, so the run repeats even if the
                // processor reads it.
                for (int c = mainIn + sideIn; c < channels; ++c)
                    buffer.setSample (c, i, 0.25f);
            }

            p.processBlock (buffer, midi);
            sample += blockSize;

            // Moves on after the block, so the play head reports the time at which each block
            // starts.
            if (head.playing)
                head.timeInSeconds += blockSize / run.sampleRate;

            // Only the output channels count; the buffer may also hold side-chain input behind
            // them.
            for (int c = 0; c < outputs; ++c)
                hash.add (buffer.getReadPointer (c), sizeof (float) * (size_t) blockSize);

            // Taken after every block, so the moment at which the phase or the latency changes is
            // part of the hash too.
            hash.add (p.displayPhase.load());
            hash.add (p.getLatencySamples());
        }
    }

    // The play head is destroyed before the processor, as locals go in reverse order, so the
    // pointer is withdrawn first.
    p.setPlayHead (nullptr);
    return hash.value;
}

// Gives 33 runs over waves and rates, 5 layouts, 18 steady runs, one with the side chain switched
// off, 4 at other sample rates and one with a small prepared size: 62 in all, one for each
// recorded entry.
std::vector<Run> allRuns()
{
    std::vector<Run> runs;
    const char* rateNames[] = { "free", "synced-playing", "synced-stopped" };

    for (int wave = 0; wave <= randomSmooth; ++wave)
    {
        for (auto rate : { Rate::free, Rate::syncedPlaying, Rate::syncedStopped })
        {
            Run run;
            run.name = "wave" + std::to_string (wave) + "-" + rateNames[(int) rate];
            run.wave = wave;
            run.rate = rate;
            runs.push_back (run);
        }
    }

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();
    // The last part of a name describes the side chain: stereo-mono-side is stereo in and out with
    // a mono side chain.
    const std::pair<const char*, Layout> layouts[] = {
        { "mono-mono", { mono, mono, none } },
        { "mono-stereo", { mono, stereo, none } },
        { "mono-stereo-side", { mono, stereo, stereo } },
        { "stereo-no-side", { stereo, stereo, none } },
        { "stereo-mono-side", { stereo, stereo, mono } },
    };

    for (const auto& [name, layout] : layouts)
    {
        Run run;
        run.name = std::string ("layout-") + name;
        run.wave = 7;
        run.rate = Rate::syncedPlaying;
        run.layout = layout;
        run.steps = 10;
        runs.push_back (run);
    }

    // Leaves out wave 9 and the random-smooth mode, which have entries only among the changing
    // runs.
    for (int wave = 0; wave < 9; ++wave)
    {
        for (auto rate : { Rate::free, Rate::syncedPlaying })
        {
            Run run;
            run.name = "steady-wave" + std::to_string (wave) + (rate == Rate::free ? "-free" : "-synced-playing");
            run.wave = wave;
            run.rate = rate;
            run.steady = true;
            run.steps = 12;
            runs.push_back (run);
        }
    }

    Run off;
    off.name = "sidechain-switched-off";
    off.wave = 0;
    off.sidechainSwitchedOff = true;
    off.steps = 10;
    runs.push_back (off);

    for (auto rate : { 44100.0, 96000.0 })
    {
        for (int wave : { 0, 7 })
        {
            Run run;
            // The rate is cut to an int so that the name reads rate44100, as in the table, without
            // decimals.
            run.name = "rate" + std::to_string ((int) rate) + "-wave" + std::to_string (wave);
            run.wave = wave;
            run.sampleRate = rate;
            run.steps = 10;
            runs.push_back (run);
        }
    }

    Run small;
    small.name = "prepared-64";
    small.preparedSize = 64;
    small.steps = 10;
    runs.push_back (small);
    return runs;
}

const std::map<std::string, std::uint64_t> recordedHashes {
    { "wave0-free", 0xc4d3d45d6cf5e174ull },
    { "wave0-synced-playing", 0x911d9bfc81fc8e73ull },
    { "wave0-synced-stopped", 0x74852ca958a895a5ull },
    { "wave1-free", 0x1f537dd2ef98f2b0ull },
    { "wave1-synced-playing", 0xbe5479accbea4183ull },
    { "wave1-synced-stopped", 0xaad31cb6ed63bc3eull },
    { "wave2-free", 0xca8e87d94d7af7d1ull },
    { "wave2-synced-playing", 0x2616ab081b95caeaull },
    { "wave2-synced-stopped", 0x7f821d3043b0bf45ull },
    { "wave3-free", 0x552733f96243c12eull },
    { "wave3-synced-playing", 0x5870a35b1629260dull },
    { "wave3-synced-stopped", 0x377f97a2e35f9863ull },
    { "wave4-free", 0x6072ca54ac3552dfull },
    { "wave4-synced-playing", 0xaad15e2d8c31359bull },
    { "wave4-synced-stopped", 0x8c784d7edcc0d2fcull },
    { "wave5-free", 0xc49e88da578a9b8aull },
    { "wave5-synced-playing", 0x8bb01b7f8e7a108cull },
    { "wave5-synced-stopped", 0x550dcfeaefa9f201ull },
    { "wave6-free", 0x7eb0b3c1add9c17dull },
    { "wave6-synced-playing", 0xe5d54911e65eb964ull },
    { "wave6-synced-stopped", 0x588657bc3a71f317ull },
    { "wave7-free", 0x5c2477f290070b50ull },
    { "wave7-synced-playing", 0x1832d2fbff047689ull },
    { "wave7-synced-stopped", 0xe93bd3b30715d327ull },
    { "wave8-free", 0xe6997f96d6cce49cull },
    { "wave8-synced-playing", 0x7f58948015f0f4f3ull },
    { "wave8-synced-stopped", 0x1795d4ea9b75c56full },
    { "wave9-free", 0x652f616eb12bc457ull },
    { "wave9-synced-playing", 0x7051ba76986ce6e7ull },
    { "wave9-synced-stopped", 0x9abea0562aacec5aull },
    { "wave10-free", 0xe886bfb8b27195f7ull },
    { "wave10-synced-playing", 0xd3e6b3c2d1e18157ull },
    { "wave10-synced-stopped", 0x11a13a9cd380929aull },
    { "layout-mono-mono", 0xb780c5452ef6b686ull },
    { "layout-mono-stereo", 0x45660295a6f71758ull },
    { "layout-mono-stereo-side", 0x063334b811977c6cull },
    { "layout-stereo-no-side", 0x621f58bfb4cb018full },
    { "layout-stereo-mono-side", 0x87df1b3a0f7a28c2ull },
    { "steady-wave0-free", 0x86a9820e2be46507ull },
    { "steady-wave0-synced-playing", 0xa0263157908d224full },
    { "steady-wave1-free", 0x4be287e657197faeull },
    { "steady-wave1-synced-playing", 0x4b56369b20f759a1ull },
    { "steady-wave2-free", 0x4088092523c6a285ull },
    { "steady-wave2-synced-playing", 0x56eb33d706b3467cull },
    { "steady-wave3-free", 0x0f720ae1edb29236ull },
    { "steady-wave3-synced-playing", 0xab2b5b173165434full },
    { "steady-wave4-free", 0x5f93f336e2ee1551ull },
    { "steady-wave4-synced-playing", 0xe6385e89dc0c06b6ull },
    { "steady-wave5-free", 0x6d19e4d3fb6362b6ull },
    { "steady-wave5-synced-playing", 0x23b9b75518dd624cull },
    { "steady-wave6-free", 0x97f3d90467432d12ull },
    { "steady-wave6-synced-playing", 0xda979f0d6c5142e3ull },
    { "steady-wave7-free", 0x920d58130ca2c76full },
    { "steady-wave7-synced-playing", 0x78f4388055768711ull },
    { "steady-wave8-free", 0xfc43a4d6e1e0ad67ull },
    { "steady-wave8-synced-playing", 0x58e58c4c33dfe74full },
    { "sidechain-switched-off", 0xefb3636aad6c3735ull },
    { "rate44100-wave0", 0xf5b5e179fd81cc30ull },
    { "rate44100-wave7", 0x920c20fae8adf37cull },
    { "rate96000-wave0", 0x319a0018fedd9d34ull },
    { "rate96000-wave7", 0x982347e735331496ull },
    { "prepared-64", 0xf9c2ba9e001914c5ull },
};

// Padded to sixteen digits and given the ull suffix, so that a printed line has the form of a
// table entry and can be pasted as it stands.
std::string hex (std::uint64_t v)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::setw (16) << std::setfill ('0') << v << "ull";
    return text.str();
}
} // namespace

TEST (ChainHash, OutputIsBitIdenticalToTheRecordedRuns)
{
    // Any non-empty value turns printing on, even 0. The runs are then only listed and not
    // compared, so a pass in this mode says nothing about the hashes.
    const auto print = juce::SystemStats::getEnvironmentVariable ("PLINTH_PRINT_CHAIN_HASHES", {}).isNotEmpty();
    std::ostringstream table;

    for (const auto& run : allRuns())
    {
        const auto value = hashRun (run);
        ASSERT_NE (value, 0u) << run.name << ": layout refused";
        table << "    { \"" << run.name << "\", " << hex (value) << " },\n";

        if (print)
            continue;

        const auto recorded = recordedHashes.find (run.name);
        ASSERT_NE (recorded, recordedHashes.end()) << run.name << " has no recorded hash";
        // Compared as text so that a failure shows both values in the table's form. A mismatch
        // does not stop the loop, so one pass names every run that changed.
        EXPECT_EQ (hex (value), hex (recorded->second)) << run.name;
    }

    if (print)
        std::cout << table.str();
}

TEST (ChainHash, RunsRepeat)
{
    // the hashes mean something only when a run gives the same output twice
    for (const auto& run : allRuns())
    {
        // Three runs stand for the rest, one for each rate mode, with the random-smooth mode among
        // them. Each call builds its own processor, so the second cannot inherit state from the
        // first.
        if (run.name == "wave9-free" || run.name == "wave10-synced-playing" || run.name == "wave3-synced-stopped")
        {
            EXPECT_EQ (hashRun (run), hashRun (run)) << run.name;
        }
    }
}
