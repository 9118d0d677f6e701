#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

/** Stands in for the peer of a host's window around a top-level component (the editor).

    It collects what the component invalidates (the framework hands a top-level component's
    repaints to its cached image on their way to the peer, so this sits in that place) and
    repaints it as the framework's X11 peer does: into an ARGB image of the invalidated area's
    bounds, cleared and clipped to the invalidated rectangles, with the whole component painted
    through that clip, so that everything under and over the dirty pixels is composited. The
    copy of that image to the screen, the window system's work, is not part of it.

    The component must be visible, or it passes no repaint on. Set it with
    component.setCachedComponentImage (new HostRepaint (component)); the component owns it.
*/
class HostRepaint : public juce::CachedComponentImage
{
public:
    explicit HostRepaint (juce::Component& topLevel) : component (topLevel) {}

    // a top-level component never paints through its own cached image
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { invalidated = component.getLocalBounds(); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { invalidated.add (area.getIntersection (component.getLocalBounds())); return true; }
    void releaseResources() override { image = {}; }

    const juce::RectangleList<int>& getInvalidated() const noexcept { return invalidated; }

    /** Paints what was invalidated since the last paint and returns that region. */
    juce::RectangleList<int> paintInvalidated()
    {
        const auto region = invalidated;
        invalidated.clear();
        const auto total = region.getBounds();

        if (total.isEmpty())
            return region;

        if (image.getWidth() < total.getWidth() || image.getHeight() < total.getHeight())
            image = juce::Image (juce::Image::ARGB, total.getWidth(), total.getHeight(), true);

        for (const auto& area : region)
            image.clear (area - total.getPosition());

        juce::RectangleList<int> clip (region);
        clip.offsetAll (-total.getX(), -total.getY());
        const auto context = component.getLookAndFeel().createGraphicsContext (image, -total.getPosition(), clip);
        juce::Graphics g (*context);
        component.paintEntireComponent (g, true);
        painted = total;
        return region;
    }

    /** The last paint's pixels; the painted region's top-left corner is at the image's. */
    const juce::Image& getImage() const noexcept { return image; }

    /** Copies the last paint's pixels in a region to the screen, as the window system does. */
    void copyToScreen (const juce::RectangleList<int>& region, juce::Image& screen) const
    {
        const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (screen, juce::Image::BitmapData::writeOnly);

        for (const auto& area : region)
            for (auto y = area.getY(); y < area.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (area.getX(), y),
                             from.getPixelPointer (area.getX() - painted.getX(), y - painted.getY()),
                             (size_t) (area.getWidth() * to.pixelStride));
    }

private:
    juce::Component& component;
    juce::RectangleList<int> invalidated;
    juce::Rectangle<int> painted;
    juce::Image image;
};
