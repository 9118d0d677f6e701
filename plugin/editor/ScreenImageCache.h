#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A component's image at the screen's pixel scale, kept and drawn exactly as the framework's
    own buffer (setBufferedToImage) keeps and draws it, that can leave out one area of the
    component: the area that another component in front paints whole, opaquely, at that scale.

    The gears display paints its frame and the gears box's glass over it in one copy where
    its pixels line up with the screen's; the box and the window background then leave the
    display's area to it, instead of blending pixels there that the display covers anyway.

    Message thread only, as all painting.
*/
class ScreenImageCache : public juce::CachedComponentImage
{
public:
    /** Gives the area to leave out, in the owner's coordinates, when the owner is painted at
        a screen pixel scale; an empty rectangle leaves nothing out. */
    using AreaLeftOut = std::function<juce::Rectangle<int> (float screenScale)>;

    ScreenImageCache (juce::Component& owner, AreaLeftOut areaLeftOut);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** The owner's pixels at a screen scale (premultiplied ARGB), painted now where they are
        out of date. The image is the one that paint draws. */
    const juce::Image& getImageAt (float screenScale);

    /** Counts the repaints of the image, so that a user of its pixels sees when they changed. */
    int getVersion() const noexcept { return version; }

private:
    juce::Component& owner;
    AreaLeftOut areaLeftOut;
    juce::Image image;
    juce::RectangleList<int> validArea;
    float scale = 1.0f;
    int version = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenImageCache)
};
