#include "trellis/gui/LockMenuIcons.h"

#include <PlinthVantaArtwork.h>

namespace trellis
{

std::unique_ptr<juce::Drawable> makePadlockIcon (bool closed, juce::Colour colour)
{
    auto icon = closed ? juce::Drawable::createFromImageData (PlinthVantaArtwork::locksolid_svg,
                                                              (size_t) PlinthVantaArtwork::locksolid_svgSize)
                       : juce::Drawable::createFromImageData (PlinthVantaArtwork::unlocksolid_svg,
                                                              (size_t) PlinthVantaArtwork::unlocksolid_svgSize);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);

    return icon;
}

} // namespace trellis
