#include "trellis/gui/DecodeBudget.h"

#include <gtest/gtest.h>

#include <vector>

using trellis::DecodeBudget;

namespace
{
/** A JPEG that ends after its frame header: SOI, an APP0 segment, then the frame marker with
    its dimensions and each component's sampling factors. */
std::vector<juce::uint8> jpegHeader (juce::uint8 frameMarker, int width, int height,
                                     std::vector<juce::uint8> samplings)
{
    std::vector<juce::uint8> data { 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 'J', 'F' };
    const auto count = (juce::uint8) samplings.size();
    const auto length = 8 + 3 * count;

    data.insert (data.end(), { 0xff, frameMarker, (juce::uint8) (length >> 8), (juce::uint8) length, 8,
                               (juce::uint8) (height >> 8), (juce::uint8) height,
                               (juce::uint8) (width >> 8), (juce::uint8) width, count });

    for (size_t c = 0; c < samplings.size(); ++c)
        data.insert (data.end(), { (juce::uint8) (c + 1), samplings[c], 0 });

    return data;
}
} // namespace

TEST (DecodeBudget, ProgressiveJpegCoefficientsAreCountedPerBlockOfEachComponent)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> data;
        size_t bytes;
    };

    const auto cutShort = [] { auto d = jpegHeader (0xc2, 17, 9, { 0x11 }); d.resize (d.size() - 2); return d; }();

    const Case cases[] = {
        // 4:2:0: luma 84 x 3500 blocks, each chroma 42 x 1750, 128 bytes a block
        { "the gears' form", jpegHeader (0xc2, 668, 28000, { 0x22, 0x11, 0x11 }), (84 * 3500 + 2 * 42 * 1750) * 128 },
        // partial blocks round up: 3 x 2 blocks
        { "grey, 17 x 9", jpegHeader (0xc2, 17, 9, { 0x11 }), 6 * 128 },
        // a component's blocks round up to its sampling: the luma's 3 x 2 to 4 x 2; chroma 2 x 1
        { "luma 2 x 2 of 17 x 9", jpegHeader (0xc2, 17, 9, { 0x22, 0x11 }), (4 * 2 + 2 * 1) * 128 },
        { "sequential", jpegHeader (0xc0, 668, 28000, { 0x22, 0x11, 0x11 }), 0 },
        { "cut short", cutShort, 0 },
        { "not a JPEG", { 0x89, 'P', 'N', 'G', 0x0d, 0x0a }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DecodeBudget::progressiveJpegCoefficientBytes (c.data.data(), c.data.size()), c.bytes) << c.what;
}

TEST (DecodeBudget, ADecodeCostsItsInputBuffersThenItsOutput)
{
    const juce::Image argb (juce::Image::ARGB, 10, 20, true, juce::SoftwareImageType());
    const juce::Image rgb (juce::Image::RGB, 10, 20, true, juce::SoftwareImageType());
    const auto argbBytes = DecodeBudget::bytesOf (argb);
    const auto rgbBytes = DecodeBudget::bytesOf (rgb);
    EXPECT_GE (argbBytes, 10u * 20u * 4u);
    EXPECT_GE (rgbBytes, 10u * 20u * 3u);
    EXPECT_EQ (DecodeBudget::bytesOf (juce::Image()), 0u);

    // A PNG is read into rows of four bytes a pixel, whatever the image's format.
    const juce::uint8 png[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto pngCost = DecodeBudget::costOf (png, sizeof (png), rgb);
    EXPECT_EQ (pngCost.reading, 10u * 20u * 4u + 20u * sizeof (void*));
    EXPECT_EQ (pngCost.output, rgbBytes);

    // A JPEG's file is copied; a progressive one also keeps its coefficients with the output.
    const auto jpeg = jpegHeader (0xc2, 10, 20, { 0x11, 0x11, 0x11 });
    const auto jpegCost = DecodeBudget::costOf (jpeg.data(), jpeg.size(), rgb);
    EXPECT_EQ (jpegCost.reading, jpeg.size());
    EXPECT_EQ (jpegCost.output, rgbBytes + 3u * (2u * 3u) * 128u);
}

TEST (DecodeBudget, LargestFirstAndAnythingWhenNothingIsInFlight)
{
    // Budget: 85 of a held 100.
    DecodeBudget budget ({ { 5, 5 }, { 60, 60 }, { 20, 10 } }, 100);
    EXPECT_EQ (budget.getBudget(), 85u);

    // Image 1 alone costs more than the budget, yet with nothing in flight it starts.
    ASSERT_EQ (budget.nextToStart(), 1u);
    budget.start (1);
    EXPECT_FALSE (budget.nextToStart().has_value()) << "its output is still to come";
    EXPECT_TRUE (budget.outputFits (1)) << "all that is in flight";
    budget.startOutput (1);
    budget.loaded (1, 60);
    EXPECT_EQ (budget.getInFlight(), 60u);

    ASSERT_EQ (budget.nextToStart(), 2u);
    budget.start (2);
    EXPECT_EQ (budget.getInFlight(), 80u);
    EXPECT_FALSE (budget.outputFits (2)) << "80 + 10 is over 85, and another image is in flight";

    budget.released (60); // the first image published, the one it replaced released
    EXPECT_TRUE (budget.outputFits (2));
    budget.startOutput (2);
    budget.loaded (2, 10);
    EXPECT_EQ (budget.getInFlight(), 10u);

    ASSERT_EQ (budget.nextToStart(), 0u);
    budget.start (0);
    EXPECT_TRUE (budget.allStarted());
    EXPECT_FALSE (budget.nextToStart().has_value());
}

TEST (DecodeBudget, ASecondDecodeLeavesRoomForTheOutputOfOneStillReadingItsInput)
{
    // A JPEG-like strip (small input, large output) beside a PNG-like strip and a small key.
    // Before, the second strip started beside the first because its input fitted, and the
    // first strip's output then waited for everything else.
    DecodeBudget budget ({ { 10, 50 }, { 30, 30 }, { 2, 2 } }, 100);
    ASSERT_EQ (budget.nextToStart(), 0u);
    budget.start (0);

    // 10 + 30 fits the 85, but 10 + 30 + the 50 to come does not; the key does.
    EXPECT_EQ (budget.nextToStart(), 2u);
    budget.start (2);
    EXPECT_TRUE (budget.outputFits (0));
}

TEST (DecodeBudget, TwoDecodersNeverStallAndStayWithinTheBudgetUnlessAlone)
{
    // Costs in the proportions of the store's images, in MB (background, two large knob
    // strips, two small ones, four keys, the gears), beside a held set of 137.
    const std::vector<DecodeBudget::Cost> costs { { 4, 4 }, { 35, 35 }, { 35, 35 }, { 5, 5 }, { 9, 9 },
                                                  { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 3, 112 } };
    DecodeBudget budget (costs, 137);

    enum class Step { idle, reading, converting };
    struct Decoder { Step step = Step::idle; size_t index = 0; };
    Decoder decoders[2];
    size_t published = 0;
    int rounds = 0;

    while (published < costs.size())
    {
        ASSERT_LT (++rounds, 1000) << "the decodes stalled";
        auto progressed = false;

        for (auto& d : decoders)
        {
            if (d.step == Step::idle)
            {
                if (const auto next = budget.nextToStart())
                {
                    budget.start (*next);
                    d = { Step::reading, *next };
                    progressed = true;
                }
            }
            else if (d.step == Step::reading)
            {
                if (budget.outputFits (d.index))
                {
                    budget.startOutput (d.index);
                    d.step = Step::converting;
                    progressed = true;
                }
            }
            else
            {
                // Loaded, adjusted and published at once: the old image is released.
                budget.loaded (d.index, costs[d.index].output);
                budget.released (costs[d.index].output);
                d.step = Step::idle;
                ++published;
                progressed = true;
            }

            const auto running = (int) (decoders[0].step != Step::idle) + (int) (decoders[1].step != Step::idle);

            if (running > 1)
                EXPECT_LE (budget.getInFlight(), budget.getBudget()) << "round " << rounds;
        }

        ASSERT_TRUE (progressed) << "no decode could go on in round " << rounds;
    }

    EXPECT_EQ (budget.getInFlight(), 0u);
}
