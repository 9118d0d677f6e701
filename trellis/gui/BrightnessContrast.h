#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace trellis
{

/** The brightness and contrast rule of the editor's images.

    Each of red, green and blue, read unpremultiplied, becomes (v - 128) * F + 128 + 128 b,
    where F = ((100 c + 255) * 259) / ((259 - 100 c) * 255) in single precision; a result
    that is not above 0 (not-a-number included) is 0, one above 255 is 255, and the rest is
    truncated. Alpha is kept, so clear pixels stay clear and opaque ones opaque.

    A channel's result depends on its own value alone, so the rule is held as one table of
    256 bytes, computed with the rule's own arithmetic. Pure: no state beyond the table,
    usable on any thread.
*/
class BrightnessContrast
{
public:
    /** b and c are fractions, 0 meaning unchanged; each is clamped first. */
    BrightnessContrast (float brightness, float contrast);

    /** Limits a value to -0.5 ... 0.5; a value that is not a number reads as 0. Past 2.59
        the factor's denominator would change sign. */
    static float clamp (float value) noexcept;

    /** True when both values (after clamping) are 0: the rule then leaves every pixel. */
    bool isIdentity() const noexcept { return identity; }

    /** The result of one unpremultiplied channel value. */
    juce::uint8 channel (juce::uint8 value) const noexcept { return table[value]; }

    /** Applies the rule to an image's own pixels; the image must not share them. Single
        channel images carry alpha only and are left as they are; a null image too. */
    void applyInPlace (juce::Image& image) const;

    /** An adjusted deep copy; the source is left untouched. A null image gives a null one. */
    juce::Image applyToCopy (const juce::Image& source) const;

private:
    std::array<juce::uint8, 256> table {};
    bool identity = true;
};

} // namespace trellis
