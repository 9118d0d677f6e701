/*
 * Supplies the image tests with a reference, with input and with a comparison. randomImage makes a
 * repeatable source from a seed, adjustedPixelByPixel applies the brightness and contrast rule to
 * a copy of it, and samePixels compares the outcome with that of the code under test. The
 * reference does not clamp its settings, so callers pass values that are already within range.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>

namespace imagetest
{

/** The brightness/contrast rule written out pixel by pixel, through the framework's colour
    getter and setter: the reference that the store's fast form must match byte for byte. */
inline juce::Image adjustedPixelByPixel (const juce::Image& source, float brightness, float contrast)
{
    auto copy = source.createCopy();
    // A contrast of 0 gives 255 * 259 / (259 * 255) = 1; 0.3 gives 285 * 259 / (229 * 255), about
    // 1.264.
    const auto factor = ((100.0f * contrast + 255.0f) * 259.0f) / ((259.0f - 100.0f * contrast) * 255.0f);
    const auto offset = 128.0f * brightness;

    const auto channel = [&] (juce::uint8 v)
    {
        auto result = ((float) v - 128.0f) * factor + 128.0f + offset;

        // Written as a negated comparison so that a NaN also becomes 0. Both bounds must come
        // before the cast, because converting a float that does not fit the integer type is
        // undefined.
        if (! (result > 0.0f))
            result = 0.0f;

        return (juce::uint8) (int) std::min (result, 255.0f);
    };

    for (int y = 0; y < copy.getHeight(); ++y)
    {
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            const auto colour = copy.getPixelAt (x, y);
            // The getter undoes the premultiplying of ARGB pixels and the setter applies it again,
            // so their rounding is part of the reference. Alpha passes through unchanged.
            copy.setPixelAt (x, y, juce::Colour (channel (colour.getRed()), channel (colour.getGreen()),
                                                 channel (colour.getBlue()), colour.getAlpha()));
        }
    }

    return copy;
}

/** Random pixels, mostly with the alphas that artwork has (clear, opaque) and every alpha
    in between. */
inline juce::Image randomImage (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // A quarter of the pixels are clear, a quarter opaque, and the remaining half get a
            // random alpha.
            const auto pick = random.nextInt (4);
            const auto alpha = (juce::uint8) (pick == 0 ? 0 : pick == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) random.nextInt (256), alpha));
        }
    }

    return image;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The row comparison below relies on equal sizes and an equal pixel stride.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    // Compares only width * pixelStride bytes of each row, so padding at the end of a row cannot
    // cause a difference.
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return false;

    return true;
}

} // namespace imagetest
