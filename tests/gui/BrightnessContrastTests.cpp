/*
 * Holds the brightness and contrast rule to worked numbers first and to a slow reference
 * afterwards. Single channel values go through channel() and through a one-pixel image; random
 * images then go through applyInPlace and must equal what adjustedPixelByPixel makes of the same
 * source. The last tests cover the clamping of the two settings, which are used within -0.5 to 0.5
 * with NaN read as 0, and the form that works on a copy.
 */
#include "trellis/gui/BrightnessContrast.h"

#include "tests/gui/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

using trellis::BrightnessContrast;
using imagetest::adjustedPixelByPixel;
using imagetest::randomImage;
using imagetest::samePixels;

namespace
{
// Sends one colour through the image path, so that ARGB storage, which keeps colours premultiplied
// by their alpha, takes part in the result.
juce::Colour adjustedPixel (juce::Colour colour, float brightness, float contrast)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    image.setPixelAt (0, 0, colour);
    BrightnessContrast (brightness, contrast).applyInPlace (image);
    return image.getPixelAt (0, 0);
}
} // namespace

TEST (BrightnessContrast, WorkedValuesOfBrightnessAndContrast)
{
    struct Case { juce::uint8 in; float brightness, contrast; juce::uint8 out; };

    // The offset is 128 * brightness and is added after the contrast: 10 at brightness -0.5 gives
    // 10 - 64 = -54, which ends at 0.
    const Case cases[] = {
        { 100, 0.30f, 0.0f, 138 },   // factor 1: only the offset 38.4, truncated
        { 0, 0.30f, 0.0f, 38 },
        { 128, 0.0f, 0.30f, 128 },   // contrast pivots about 128
        { 200, 0.0f, 0.30f, 219 },   // 72 * 1.264 + 128
        { 200, 0.0f, -0.30f, 184 },  // 72 * 0.791 + 128
        { 255, 0.50f, 0.0f, 255 },   // above 255 becomes 255
        { 10, -0.50f, 0.0f, 0 },     // below 0 becomes 0
        { 254, 0.9f / 128.0f, 0.0f, 254 }, // 254.9 truncates
        { 255, 0.9f / 128.0f, 0.0f, 255 }, // 255.9 becomes 255
        { 0, 0.9f / 128.0f, 0.0f, 0 },     // 0.9 becomes 0
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (BrightnessContrast (c.brightness, c.contrast).channel (c.in), c.out)
            << (int) c.in << " b " << c.brightness << " c " << c.contrast;

        // An opaque grey loses nothing to premultiplying, so each colour channel must equal what
        // channel() gives for the same input.
        const auto out = adjustedPixel (juce::Colour (c.in, c.in, c.in), c.brightness, c.contrast);
        EXPECT_EQ (out.getRed(), c.out) << (int) c.in << " b " << c.brightness << " c " << c.contrast;
        EXPECT_EQ (out.getGreen(), c.out);
        EXPECT_EQ (out.getBlue(), c.out);
        EXPECT_EQ (out.getAlpha(), 255);
    }
}

TEST (BrightnessContrast, ClearPixelsStayClearAndOpaqueOnesOpaque)
{
    // With both settings at 0.5 a channel of 0 computes to about 2 (-128 * 1.482 + 128 + 64), so
    // the rule applied without regard to alpha would leave a trace in a clear pixel.
    EXPECT_EQ (adjustedPixel (juce::Colour (0x00000000), 0.5f, 0.5f).getARGB(), 0x00000000u);
    EXPECT_EQ (adjustedPixel (juce::Colour (0x00000000), -0.5f, -0.5f).getARGB(), 0x00000000u);
    EXPECT_EQ (adjustedPixel (juce::Colour (0xff102030), 0.5f, 0.5f).getAlpha(), 255);
}

TEST (BrightnessContrast, RowsGiveExactlyThePixelByPixelResult)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        // 61 RGB pixels take 183 bytes, which is no multiple of four, so rows with an uneven tail
        // are covered as well.
        const auto source = randomImage (format, 61, 47, 7 + (int) format);

        for (const auto& [brightness, contrast] : { std::pair { 0.3f, 0.0f }, { 0.0f, 0.3f }, { -0.25f, 0.45f },
                                                   { 0.5f, -0.5f }, { -0.05f, -0.12f } })
        {
            // Assigning a juce::Image shares its pixels; without createCopy() the source would
            // already be changed when the reference is computed from it.
            auto fast = source.createCopy();
            BrightnessContrast (brightness, contrast).applyInPlace (fast);
            EXPECT_TRUE (samePixels (fast, adjustedPixelByPixel (source, brightness, contrast)))
                << "format " << (int) format << " b " << brightness << " c " << contrast;
        }
    }
}

TEST (BrightnessContrast, ValuesThatAreNotNumbersOrOutOfRangeAreClamped)
{
    const auto source = randomImage (juce::Image::ARGB, 16, 16, 3);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    auto notANumber = source.createCopy();
    BrightnessContrast (nan, nan).applyInPlace (notANumber);
    EXPECT_TRUE (samePixels (notANumber, adjustedPixelByPixel (source, 0.0f, 0.0f)));

    auto infinite = source.createCopy();
    BrightnessContrast (inf, -inf).applyInPlace (infinite);
    EXPECT_TRUE (samePixels (infinite, adjustedPixelByPixel (source, 0.5f, -0.5f)));

    // Past 2.59 the factor's denominator changes sign; the clamp never lets it get there.
    auto tooFar = source.createCopy();
    // Unclamped, a contrast of 3 would give a factor of 555 * 259 / (-41 * 255), about -13.75, and
    // invert the image.
    BrightnessContrast (0.7f, 3.0f).applyInPlace (tooFar);
    EXPECT_TRUE (samePixels (tooFar, adjustedPixelByPixel (source, 0.5f, 0.5f)));

    EXPECT_EQ (BrightnessContrast::clamp (nan), 0.0f);
    EXPECT_EQ (BrightnessContrast::clamp (-inf), -0.5f);
    EXPECT_EQ (BrightnessContrast::clamp (0.25f), 0.25f);

    // Only what reads as 0 and 0 after the clamp leaves an image alone.
    EXPECT_TRUE (BrightnessContrast (nan, 0.0f).isIdentity());
    EXPECT_TRUE (BrightnessContrast (0.0f, -0.0f).isIdentity());
    EXPECT_FALSE (BrightnessContrast (0.0f, 0.01f).isIdentity());
    // The infinity becomes -0.5 and the NaN 0, so one setting still has an effect.
    EXPECT_FALSE (BrightnessContrast (-inf, nan).isIdentity());
}

TEST (BrightnessContrast, TheCopyLeavesTheSourceUntouchedAndANullImageStaysNull)
{
    const auto source = randomImage (juce::Image::ARGB, 8, 8, 11);
    // A deep copy, so that a write into the pixels of source shows up as a difference.
    const auto before = source.createCopy();
    const BrightnessContrast rule (0.4f, 0.2f);

    const auto adjusted = rule.applyToCopy (source);
    EXPECT_TRUE (samePixels (source, before));
    EXPECT_TRUE (samePixels (adjusted, adjustedPixelByPixel (source, 0.4f, 0.2f)));
    EXPECT_FALSE (rule.applyToCopy (juce::Image()).isValid());

    juce::Image null;
    rule.applyInPlace (null);
    EXPECT_FALSE (null.isValid());
}
