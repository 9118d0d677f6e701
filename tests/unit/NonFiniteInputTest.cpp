/*
 * Checks that a block of NaN and infinite samples on the input neither reaches the output nor
 * leaves a lasting mark on the effect. NonFiniteInput feeds two processors the same seeded noise
 * in step, spoils one block for the first, and compares their levels once the input is clean
 * again. The test repeats this for stereo and mono main inputs, the side chain, all inputs
 * together and the switched-off effect.
 */
#include "plugin/PlinthVantaProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// The cast binds to rate, so this is the integer division 48000 / 512 = 93, not 93.75. A run of 2
// * 93 = 186 blocks lasts just under two seconds.
constexpr int blocksPerSecond = (int) rate / blockSize;

juce::AudioProcessor::BusesLayout layoutWithSideChain (const juce::AudioChannelSet& main, const juce::AudioChannelSet& side)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { main, side };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    return layout;
}

/** Two processors hear the same noise; one of them gets a block of NaN and infinities on
    some of its input channels. */
class NonFiniteInput
{
public:
    NonFiniteInput (const juce::AudioChannelSet& main, bool bypassed)
    {
        for (auto* p : { processor.get(), reference.get() })
        {
            EXPECT_TRUE (p->setBusesLayout (layoutWithSideChain (main, juce::AudioChannelSet::stereo())));

            if (bypassed)
                p->bypass->setValueNotifyingHost (0.0f);

            p->prepareToPlay (rate, blockSize);
        }

        mainChannels = main.size();
    }

    /** Runs the blocks; returns the count of non-finite output samples and, over the last
        half second, the output's level relative to the reference's. */
    std::pair<int, double> run (int firstPoisoned, int lastPoisoned, int poisonedBlock, int numBlocks)
    {
        // The side chain's two channels follow the main ones: a stereo main input gives 0-1 main
        // and 2-3 side, a mono one gives 0 main and 1-2 side. The channel ranges in the cases
        // below count this way.
        const auto channels = mainChannels + 2;
        juce::AudioBuffer<float> buffer (channels, blockSize), referenceBuffer (channels, blockSize);
        juce::MidiBuffer midi;
        std::minstd_rand random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        constexpr auto inf = std::numeric_limits<float>::infinity();

        int nonFinite = 0;
        double energy = 0.0, referenceEnergy = 0.0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, noise (random));

            // Copied before the samples are spoiled, so the reference hears the clean version of
            // this very block.
            referenceBuffer.makeCopyOf (buffer, true);

            // Every third sample is replaced: 0, 6 and 12 get NaN, 9 gets +inf, 3 and 15 get -inf,
            // so all three kinds occur on each chosen channel.
            if (block == poisonedBlock)
                for (int c = firstPoisoned; c <= lastPoisoned; ++c)
                    for (int i = 0; i < blockSize; i += 3)
                        buffer.setSample (c, i, i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 4 == 1 ? inf : -inf));

            processor->processBlock (buffer, midi);
            reference->processBlock (referenceBuffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;

                    // With 186 blocks this starts at block 140, so 93 clean blocks lie between the
                    // spoilt block 46 and the measurement.
                    if (block >= numBlocks - blocksPerSecond / 2)
                    {
                        energy += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
                        referenceEnergy += (double) referenceBuffer.getSample (c, i) * referenceBuffer.getSample (c, i);
                    }
                }
        }

        // Guards the division below and rules out a pass against a silent reference.
        EXPECT_GT (referenceEnergy, 1.0);
        return { nonFinite, std::sqrt (energy / referenceEnergy) };
    }

    std::unique_ptr<PlinthVantaProcessor> processor = std::make_unique<PlinthVantaProcessor>(),
                                          reference = std::make_unique<PlinthVantaProcessor>();
    int mainChannels = 2;
};
} // namespace

TEST (NonFiniteInputTest, IsHeardAsSilenceSoThatTheEffectCarriesOn)
{
    struct Case { const char* what; bool monoMain; int firstPoisoned, lastPoisoned; bool bypassed; };
    const Case cases[] = {
        { "stereo main input", false, 0, 1, false },
        { "one channel of the main input", false, 1, 1, false },
        { "mono main input", true, 0, 0, false },
        { "side chain", false, 2, 3, false },
        { "side chain after a mono main input", true, 1, 2, false },
        { "every input", false, 0, 3, false },
        { "main input, effect switched off", false, 0, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        NonFiniteInput run (c.monoMain ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(), c.bypassed);

        // half a second of noise, the bad block, then a second and a half of clean noise
        const auto [nonFinite, level] = run.run (c.firstPoisoned, c.lastPoisoned, blocksPerSecond / 2, 2 * blocksPerSecond);

        EXPECT_EQ (nonFinite, 0);
        // a second after the bad block the effect sounds as it would have without it
        EXPECT_NEAR (level, 1.0, 0.05);
    }
}
