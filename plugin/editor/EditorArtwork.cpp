/*
 * Looks names up in the embedded artwork when its header is found at compile time, and otherwise
 * builds a lookup that finds nothing. Both loaders test the returned pointer before decoding.
 */
#include "plugin/editor/EditorArtwork.h"

#if __has_include(<PlinthVantaArtwork.h>)
 #include <PlinthVantaArtwork.h>
 #define PLINTH_HAS_ARTWORK 1
#else
 #define PLINTH_HAS_ARTWORK 0
#endif

namespace EditorArtwork
{
const void* findResource (const char* resourceName, int& size)
{
    // Set first so that the build without artwork also reports 0 bytes.
    size = 0;
   #if PLINTH_HAS_ARTWORK
    return PlinthVantaArtwork::getNamedResource (resourceName, size);
   #else
    juce::ignoreUnused (resourceName);
    return nullptr;
   #endif
}

juce::Image loadImage (const char* resourceName)
{
    int size = 0;
    const auto* data = findResource (resourceName, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

std::unique_ptr<juce::Drawable> loadDrawable (const char* resourceName)
{
    int size = 0;
    const auto* data = findResource (resourceName, size);
    return data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr;
}
} // namespace EditorArtwork
