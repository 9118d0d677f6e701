/*
 * Adjusts the brightness and contrast of an image's pixels through a 256-entry table. The
 * constructor clamps its two inputs and fills the table once; the image methods then only read it,
 * with a loop chosen by pixel format. applyToCopy makes a deep copy and hands it to applyInPlace,
 * which writes through the bitmap's mapped data.
 */
#include "trellis/gui/BrightnessContrast.h"

#include <algorithm>
#include <cmath>

namespace trellis
{

BrightnessContrast::BrightnessContrast (float brightness, float contrast)
{
    brightness = clamp (brightness);
    contrast = clamp (contrast);
    identity = brightness == 0.0f && contrast == 0.0f;

    // Contrast scales the distance from 128, so 128 itself moves with brightness only. The factor
    // is 1 at contrast 0, about 1.48 at 0.5 and about 0.67 at -0.5.
    const auto factor = ((100.0f * contrast + 255.0f) * 259.0f) / ((259.0f - 100.0f * contrast) * 255.0f);
    const auto offset = 128.0f * brightness;

    for (int v = 0; v < 256; ++v)
    {
        auto result = ((float) v - 128.0f) * factor + 128.0f + offset;

        if (! (result > 0.0f))
            result = 0.0f;

        // Limited before the cast because a byte cannot hold more: v = 200 with brightness 0.5 and
        // contrast 0 gives 264, stored as 255.
        table[(size_t) v] = (juce::uint8) (int) std::min (result, 255.0f);
    }
}

float BrightnessContrast::clamp (float value) noexcept
{
    // Tested first because comparisons with a not-a-number are false, so the limit below would let
    // it through.
    if (std::isnan (value))
        return 0.0f;

    return juce::jlimit (-0.5f, 0.5f, value);
}

juce::Image BrightnessContrast::applyToCopy (const juce::Image& source) const
{
    if (! source.isValid())
        return {};

    auto copy = source.createCopy();
    applyInPlace (copy);
    return copy;
}

void BrightnessContrast::applyInPlace (juce::Image& image) const
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    if (pixels.pixelFormat == juce::Image::RGB)
    {
        for (int y = 0; y < pixels.height; ++y)
        {
            auto* line = pixels.getLinePointer (y);

            if (pixels.pixelStride == 3)
            {
                // Opaque, with nothing but colour bytes in a row: each goes through the table.
                for (auto* byte = line, * end = line + 3 * pixels.width; byte != end; ++byte)
                    *byte = table[*byte];
            }
            else
            {
                for (int x = 0; x < pixels.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride);
                    pixel.setARGB (0xff, table[pixel.getRed()], table[pixel.getGreen()], table[pixel.getBlue()]);
                }
            }
        }

        return;
    }

    if (pixels.pixelFormat != juce::Image::ARGB)
        return;

    constexpr auto a = juce::PixelARGB::indexA;
    constexpr auto r = juce::PixelARGB::indexR;
    constexpr auto g = juce::PixelARGB::indexG;
    constexpr auto b = juce::PixelARGB::indexB;

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* byte = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x, byte += pixels.pixelStride)
        {
            const auto alpha = byte[a];

            if (alpha == 0xff)
            {
                // Opaque: premultiplied and plain values are the same.
                byte[r] = table[byte[r]];
                byte[g] = table[byte[g]];
                byte[b] = table[byte[b]];
            }
            else if (alpha == 0)
            {
                // Not table[0], which is 64 at brightness 0.5: a premultiplied colour may not
                // exceed its alpha, here 0.
                byte[r] = byte[g] = byte[b] = 0;
            }
            else
            {
                auto& pixel = *reinterpret_cast<juce::PixelARGB*> (byte);
                // The table expects plain values. At alpha 128 a stored 64 reads as 127;
                // brightness 0.25 makes it 159, stored again as about 80, where the table applied
                // to 64 itself would give 96.
                auto plain = pixel.getUnpremultiplied();
                plain.setARGB (alpha, table[plain.getRed()], table[plain.getGreen()], table[plain.getBlue()]);
                plain.premultiply();
                pixel = plain;
            }
        }
    }
}

} // namespace trellis
