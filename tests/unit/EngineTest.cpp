#include "plugin/PlinthVantaEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The modulation chain on its own: no processor, no host, no parameters; the test holds the
// smoothing ramps that the parameters hold in the plug-in.

namespace
{
float softClipped (float x)
{
    const auto d = (double) x;
    return (float) (d * (1.5 - std::abs (0.5 * d)));
}
} // namespace

class Engine : public ::testing::Test
{
protected:
    PlinthVantaEngine engine;
    trellis::ParameterRamp balance, tremolo, mix;
    PlinthVantaEngine::Settings settings;
    double rate = 48000.0;

    void SetUp() override
    {
        engine.bindSmoothedValues ({ &balance, &tremolo, &mix });
        settings.synced = false;
        setBalance (0.5f);
        setTremolo (1.0f);
        mix.setTarget (1.0f);
    }

    void setBalance (float v) { balance.setTarget (v); }

    // "Tremolo" sets both the oscillator's amplitude and the crossfade factor
    void setTremolo (float v)
    {
        tremolo.setTarget (v);
        settings.tremoloDepth = v;
    }

    void prepare (int size = 512)
    {
        for (auto* ramp : { &balance, &tremolo, &mix })
            ramp->prepare (rate);

        engine.prepare (rate, size, settings.spinning);
        engine.update (settings);
    }

    // Takes the random gain wobble out so that the chain's values can be checked exactly.
    void stopDrift()
    {
        for (auto* stage : { &engine.mainDrift, &engine.sideDrift })
            stage->modulator.amount.current = stage->modulator.amount.target = 0.0f;
    }

    // A block of constant main and side-chain input through the stereo chain.
    juce::AudioBuffer<float> run (int numSamples, float mainValue, float sideValue, int sideInputs = 2)
    {
        juce::AudioBuffer<float> buffer (4, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, mainValue);
            buffer.setSample (1, i, mainValue);
            buffer.setSample (2, i, sideValue);
            buffer.setSample (3, i, sideValue);
        }

        PlinthVantaEngine::Block block { buffer, numSamples };
        block.sideInputs = sideInputs;
        engine.process (block, nullptr);
        return buffer;
    }

    // Balance and depths for a chain whose oscillator settles at its middle value.
    void settleAtRest (float balanceValue)
    {
        setTremolo (0.0f);
        settings.vibratoDepth = 0.0f;
        settings.panDepth = 0.0f;
        setBalance (balanceValue);
        prepare();
        stopDrift();

        for (int i = 0; i < 100; ++i)
            run (480, 0.0f, 0.0f);
    }
};

TEST_F (Engine, BalanceWeighsTheMainAndSideChainPaths)
{
    struct Case
    {
        float balance;
        float expected; // main 0.4, side 0.2 through the tremolo's rest factor 0.75
    };

    const auto main = softClipped (0.3f);
    const auto side = softClipped (0.15f);
    const Case cases[] = {
        { 0.0f, main },
        { 0.5f, main + side },
        { 1.0f, side },
        { 0.25f, main + softClipped (0.2f * 0.5f * 0.75f) },
    };

    for (const auto& c : cases)
    {
        settleAtRest (c.balance);
        const auto out = run (64, 0.4f, 0.2f);

        // the first three samples still come out of the vibrato's delay
        for (int i = 3; i < 64; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), c.expected) << "balance " << c.balance << " at " << i;
            ASSERT_EQ (out.getSample (1, i), c.expected);
        }
    }
}

TEST_F (Engine, SoftClipAndHardClipHoldThePathInRange)
{
    struct Case
    {
        float input, expected;
    };

    // the tremolo's rest factor 0.75 turns 4/3 into 1 and 8/3 into 2
    const Case cases[] = {
        { 4.0f / 3.0f, 1.0f },
        { 8.0f / 3.0f, 1.0f },
        { -8.0f / 3.0f, -1.0f },
        { 1.6f, 1.0f }, // 1.2 soft-clips to 1.08, then the hard clip
        { 0.5f, softClipped (0.375f) },
    };

    settleAtRest (0.0f);

    for (const auto& c : cases)
    {
        run (8, c.input, 0.0f);
        const auto out = run (8, c.input, 0.0f);
        EXPECT_EQ (out.getSample (0, 7), c.expected) << c.input;
    }
}

TEST_F (Engine, MixBlendsTheProcessedSignalWithTheDryCopyDelayedByThreeSamples)
{
    settleAtRest (0.0f);
    EXPECT_EQ (run (64, 0.4f, 0.0f).getSample (0, 63), softClipped (0.3f));

    // Mix 0: the input itself, three samples late
    mix.setTarget (0.0f);
    run (480, 0.0f, 0.0f);
    juce::AudioBuffer<float> buffer (4, 64);
    buffer.clear();

    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, (float) i / 64.0f);

    PlinthVantaEngine::Block block { buffer, 64 };
    engine.process (block, nullptr);

    for (int i = 3; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), (float) (i - 3) / 64.0f) << i;
}

TEST_F (Engine, MissingSideChainFeedsSilence)
{
    settleAtRest (1.0f);
    EXPECT_EQ (run (64, 0.4f, 0.2f, 0).getSample (0, 63), 0.0f);

    run (64, 0.4f, 0.2f);
    EXPECT_EQ (run (64, 0.4f, 0.2f).getSample (0, 63), softClipped (0.15f));
}

TEST_F (Engine, FullTremoloCrossfadesFromTheMainToTheSidePath)
{
    settleAtRest (0.5f);
    setTremolo (1.0f);
    engine.update (settings);
    run (48000, 0.0f, 0.0f);

    // sample by sample: the output lags the oscillator by the vibrato's 3 samples
    std::vector<float> o;

    for (int i = 0; i < 2000; ++i)
    {
        const auto out = run (1, 0.4f, 0.2f);
        o.push_back (engine.tremoloLfo.heldOutput);

        if (i >= 3)
        {
            const auto then = o[(size_t) i - 3];
            ASSERT_EQ (out.getSample (0, 0), softClipped (0.4f * then) + softClipped (0.2f * (1.0f - then))) << i;
        }
    }

    EXPECT_LT (*std::min_element (o.begin(), o.end()), 0.1f);
    EXPECT_GT (*std::max_element (o.begin(), o.end()), 0.9f);
}

TEST_F (Engine, EmptyBlocksAdvanceNothing)
{
    prepare();
    run (100, 0.3f, 0.1f);
    settings.bypassed = true;
    engine.update (settings);
    run (100, 0.3f, 0.1f);

    const auto phase = engine.tremoloLfo.getLfoPhase();
    const auto gain = engine.softBypass.wetOut.gain;

    for (int i = 0; i < 10; ++i)
        run (0, 0.3f, 0.1f);

    EXPECT_EQ (engine.tremoloLfo.getLfoPhase(), phase);
    EXPECT_EQ (engine.softBypass.wetOut.gain, gain);
}

TEST_F (Engine, BypassReleasedWithinTheCrossfadeRestartsTheRamps)
{
    rate = 44100.0;
    prepare();
    run (512, 0.3f, 0.1f);
    settings.bypassed = true;
    engine.update (settings);
    run (300, 0.3f, 0.1f);
    EXPECT_NEAR (engine.softBypass.wetOut.gain, 1.0f - 300.0f / 882.0f, 1.0e-4f);

    settings.bypassed = false;
    engine.update (settings);
    EXPECT_EQ (engine.softBypass.wetIn.gain, 0.0f);
    EXPECT_EQ (engine.softBypass.dryOut.gain, 1.0f);
}

TEST_F (Engine, VibratoAndPanDrawTheirOwnSampleAndHoldLevelsOnTheSharedPhase)
{
    settings.wave = LfoWave::sampleAndHold;
    settings.panDepth = 1.0f;
    prepare();
    engine.tremoloLfo.random.setSeed (1);
    engine.vibratoOutput.random.setSeed (2);
    engine.panOutput.random.setSeed (3);

    // 4.47 Hz: a new level every 5370 samples or so, the same moments for all three
    auto levels = [this] { return std::array<float, 3> { engine.tremoloLfo.held, engine.vibratoOutput.held, engine.panOutput.held }; };
    auto previous = levels();
    int changes = 0;

    for (int block = 0; block < 100; ++block)
    {
        run (480, 0.2f, 0.1f);
        const auto now = levels();

        if (now[0] != previous[0])
        {
            ++changes;
            EXPECT_NE (now[1], previous[1]) << "block " << block;
            EXPECT_NE (now[2], previous[2]) << "block " << block;
            EXPECT_NE (now[1], now[2]);
        }

        previous = now;
    }

    EXPECT_GE (changes, 6);
}

TEST_F (Engine, ResetSilencesTheLinesAndRestartsTheOscillators)
{
    settings.panDepth = 1.0f;
    prepare();

    for (int block = 0; block < 20; ++block)
        run (512, 0.8f, 0.5f);

    engine.reset();
    EXPECT_EQ (engine.tremoloLfo.getLfoPhase(), 0.0);
    EXPECT_EQ (engine.tremoloLfo.y, 0.0);
    EXPECT_EQ (engine.vibratoOutput.y, 0.0);
    EXPECT_EQ (engine.getDisplayPhase(), 0.0);

    // nothing of the earlier signal comes out of the vibrato lines or the dry copy
    const auto out = run (64, 0.0f, 0.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0f) << c << " " << i;
}
