#pragma once

#include "plugin/editor/ScreenImageCache.h"
#include "trellis/gui/TrellisKnob.h"

#include <cstdint>
#include <vector>

/** The animated gears: a display-only film-strip knob under the gears box.

    The window moves it every 10 ms, so its paint is what an open editor costs at idle. Where
    the display's pixels land on whole screen pixels, it paints its frame already at the
    screen's scale in one copy: the strip's own pixels where the strip is the screen's size
    (a screen scale of 2), otherwise each frame resampled once, as the framework resamples it,
    and kept, where that is the frame the framework resamples in place (the halving at 100 %). Where the box's pixels line up too, the box's glass and rim are blended over
    the frame here, exactly as the framework blends them, from the box's own buffer; the box
    and the components under the display then leave the display's area out (see
    ScreenImageCache). Everywhere else it paints as any knob does. Either way the pixels are
    those the plain paint gives; only the work differs.

    Message thread only, as all painting.
*/
class GearsDisplay : public trellis::TrellisKnob
{
public:
    /** How the display paints at a screen pixel scale. */
    enum class Painting
    {
        asKnob,         ///< the film-strip knob's own paint
        frameOnly,      ///< the frame at the screen's scale, in one copy
        frameUnderBox   ///< the frame with the box blended over it, in one copy
    };

    GearsDisplay();

    /** The component drawn over the display (the gears box) and its screen-scale buffer,
        whose pixels the display blends over its frames. */
    void setBoxAbove (juce::Component& box, ScreenImageCache& boxImage);

    Painting getPaintingAt (float screenScale) const;

    /** The display's area, in another component's coordinates, when the display paints over
        all that this component would paint there at a screen scale; empty otherwise. The
        component is the box or one under the display, with the same parent. */
    juce::Rectangle<int> getAreaPaintedOver (const juce::Component& other, float screenScale) const;

    /** Test hook: paints as a plain film-strip knob, whatever the scale. */
    bool paintAsKnobOnly = false;

    void paint (juce::Graphics&) override;

private:
    struct ScreenFrame
    {
        std::vector<std::uint8_t> pixels; // the frame's rows at the screen's scale
        int channels = 0;                 // 1: grey (the three channels alike), 3: PixelRGB bytes; 0: not made yet
    };

    bool boxLinesUpAt (float screenScale) const;
    bool resamplesAlikeEverywhereAt (float screenScale) const;
    bool stripIsScreenSizeAt (float screenScale) const;
    void prepareFor (float screenScale);
    const ScreenFrame& screenFrame (int frame, float screenScale);
    void prepareBoxPixels (float screenScale);
    void composeFrame (int frame, float screenScale, bool underBox);

    juce::Component* box = nullptr;
    ScreenImageCache* boxImage = nullptr;

    // what the kept pixels were made for
    juce::Image preparedStrip;
    float preparedScale = 0.0f;
    int preparedBoxVersion = -1;
    int screenWidth = 0, screenHeight = 0;

    std::vector<ScreenFrame> screenFrames;

    // The box over the display's area at the screen's scale, per byte of a PixelRGB row: its
    // premultiplied colour and what it leaves of the pixel under it (256 - its alpha).
    std::vector<std::uint8_t> boxColour;
    std::vector<std::uint16_t> boxLeaves;

    std::vector<std::uint8_t> greyRow;
    juce::Image composed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearsDisplay)
};
