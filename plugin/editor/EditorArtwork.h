#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's embedded images and drawings, looked up by resource name. A name that the
    artwork does not hold gives a null image or no drawable, which the widgets draw as
    nothing. */
namespace EditorArtwork
{
/** The embedded bytes of a resource such as "lock_png"; null and 0 when there is none. */
const void* findResource (const char* resourceName, int& size);

juce::Image loadImage (const char* resourceName);
std::unique_ptr<juce::Drawable> loadDrawable (const char* resourceName);
} // namespace EditorArtwork
