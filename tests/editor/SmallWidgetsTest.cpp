/*
 * Paints two small components into transparent images without opening a window, then judges the
 * drawing by single pixels.
 */
#include "plugin/editor/BlackBox.h"
#include "plugin/editor/Link.h"

#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (juce::Component& component, int width, int height)
{
    component.setBounds (0, 0, width, height);
    // Cleared to transparent at the start, so a pixel nobody paints keeps alpha 0.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

TEST (BlackBoxTest, FillsARoundedPanelSixPixelsInside)
{
    BlackBox box;
    const auto image = render (box, 253, 112);
    savePicture (image, "black-box");

    const auto fill = image.getPixelAt (126, 56);
    EXPECT_EQ (fill.getAlpha(), 0xeb);
    // The image stores colours multiplied by alpha, so reading one back at alpha 0xeb may be off
    // by one.
    EXPECT_NEAR (fill.getRed(), 0x1d, 1);
    EXPECT_NEAR (fill.getBlue(), 0x20, 1);
    EXPECT_TRUE (image.getPixelAt (3, 56).isTransparent()) << "the margin is left clear";
    EXPECT_TRUE (image.getPixelAt (7, 7).getAlpha() < 0xeb) << "the corner is rounded";
    // the copper outline runs along the top edge of the panel
    EXPECT_GT (image.getPixelAt (126, 6).getRed(), image.getPixelAt (126, 56).getRed() + 40);
}

TEST (LinkTest, DrawsABracketEndingInADot)
{
    Link link;
    const auto image = render (link, 43, 12);
    savePicture (image, "link");

    // Only pixels more than half opaque count as drawn, so a faint antialiased edge doesn't pass
    // for a line.
    const auto isLine = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0x80; };

    EXPECT_TRUE (isLine (2, 5)) << "the vertical stroke";
    EXPECT_TRUE (isLine (20, 9)) << "the horizontal stroke";
    EXPECT_TRUE (isLine (39, 9)) << "the dot";
    EXPECT_FALSE (isLine (20, 4)) << "inside the bracket";
    EXPECT_FALSE (isLine (42, 2));
}
} // namespace
