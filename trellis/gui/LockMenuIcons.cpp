/*
 * Builds a padlock drawable from embedded image data and recolours its black parts; each call
 * hands the caller a new icon to own.
 */
#include "trellis/gui/LockMenuIcons.h"

#include "trellis/gui/ProductArtwork.h"

namespace trellis
{

std::unique_ptr<juce::Drawable> makePadlockIcon (bool closed, juce::Colour colour)
{
    const auto& picture = closed ? productArtwork().lockedIcon : productArtwork().unlockedIcon;
    auto icon = juce::Drawable::createFromImageData (picture.data, (size_t) picture.size);

    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);

    return icon;
}

} // namespace trellis
