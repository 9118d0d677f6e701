/*
 * Keeps the owner's pixels in one image and repaints only the parts that are out of date. The
 * paint method fetches that image through getImageAt and draws it scaled back to the owner's size.
 * The invalidate methods only shrink the valid area, which the next getImageAt fills again.
 */
#include "plugin/editor/ScreenImageCache.h"

ScreenImageCache::ScreenImageCache (juce::Component& ownerToCache, AreaLeftOut areaToLeaveOut)
    : owner (ownerToCache),
      areaLeftOut (std::move (areaToLeaveOut))
{
}

const juce::Image& ScreenImageCache::getImageAt (float screenScale)
{
    // The framework's own buffer, step by step, so that its pixels and this one's are the same.
    scale = screenScale;
    const auto compBounds = owner.getLocalBounds();
    // Integer bounds are rounded outwards, so 351 units at scale 1.5 give 527 pixels, and paint
    // scales by 351 / 527 to fit the owner again.
    const auto imageBounds = compBounds * screenScale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (compBounds))
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        // Must precede the clips and fills below, which are in the owner's coordinates.
        context.addTransform (juce::AffineTransform::scale (screenScale));

        for (const auto& valid : validArea)
            context.excludeClipRectangle (valid);

        // Old pixels must be cleared first, or translucent new ones would blend over them.
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (compBounds, true);
            context.setFill (juce::Colours::black);
        }

        // The owner's alpha is ignored here because paint applies it when drawing the image.
        owner.paintEntireComponent (imageGraphics, true);
        ++version;
    }

    validArea = compBounds;
    return image;
}

void ScreenImageCache::paint (juce::Graphics& g)
{
    const auto screenScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& pixels = getImageAt (screenScale);
    const auto compBounds = owner.getLocalBounds();
    const auto imageBounds = compBounds * screenScale;

    juce::Graphics::ScopedSaveState saved (g);

    if (areaLeftOut != nullptr)
        if (const auto area = areaLeftOut (screenScale); ! area.isEmpty())
            g.excludeClipRegion (area);

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (pixels, juce::AffineTransform::scale ((float) compBounds.getWidth() / (float) imageBounds.getWidth(),
                                                                  (float) compBounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool ScreenImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool ScreenImageCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void ScreenImageCache::releaseResources()
{
    // validArea can stay as it is, since a null image makes getImageAt clear it.
    image = {};
}
