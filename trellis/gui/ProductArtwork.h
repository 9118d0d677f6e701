#pragma once

#include <array>
#include <cstddef>

namespace trellis
{

/** An embedded file: bytes that live as long as the module. */
struct EmbeddedFile
{
    const char* data = nullptr;
    int size = 0;
};

/** The product's pictures and typefaces that the framework's widgets and image store draw.

    The framework includes none of the product's resources: the product defines
    productArtwork() once, in its own sources, as a table of its embedded files.
*/
struct ProductArtwork
{
    static constexpr size_t numStoreImages = 10;

    /** The image store's images, in the store's order: background, main knob, bipolar knob,
        speed knob and small knob film strips, the side-chain key lit and unlit, the
        start/stop key lit and unlit, and the gears film strip. */
    std::array<EmbeddedFile, numStoreImages> storeImages;

    EmbeddedFile lockMark;         // the knobs' and buttons' padlock (PNG)
    EmbeddedFile lockedIcon;       // the lock menu's closed padlock (SVG)
    EmbeddedFile unlockedIcon;     // the lock menu's open padlock (SVG)
    EmbeddedFile updateIcon;       // a notification of a newer version (SVG)
    EmbeddedFile quietIcon;        // the placeholder of an empty or switched-off list (SVG)
    EmbeddedFile newsIcon;         // any other notification (SVG)
    EmbeddedFile cornerResizer;    // the window's corner resizer (SVG)
    EmbeddedFile regularTypeface;  // TrueType
    EmbeddedFile boldTypeface;     // TrueType
};

/** Defined by the product. Any thread; the table never changes. */
const ProductArtwork& productArtwork();

} // namespace trellis
