/*
 * Supplies the two functions through which the framework learns the product's name and its
 * embedded artwork. Each returns a reference to a function-local static, so callers may keep it
 * for the life of the program.
 */
#include "plugin/PlinthVantaIdentity.h"
#include "trellis/audio/ProductIdentity.h"
#include "trellis/gui/ProductArtwork.h"

#include <PlinthVantaArtwork.h>

// What the framework reads of this product: its name, as the build declares it, and the
// table of the embedded artwork that the framework's widgets and image store draw.

const trellis::ProductIdentity& trellis::productIdentity()
{
    // Being constexpr, the identity is fixed at compile time and needs no initialisation order
    // with other statics.
    static constexpr ProductIdentity identity { PlinthVantaIdentity::name };
    return identity;
}

const trellis::ProductArtwork& trellis::productArtwork()
{
    using namespace PlinthVantaArtwork;

    // The table is built on the first call and pairs each embedded resource with its byte count.
    // The storeImages entries carry no names, so position alone tells them apart and a reordering
    // would swap pictures. The named members have to follow their order of declaration.
    static const ProductArtwork artwork {
        .storeImages { {
            { background_png, background_pngSize },
            { main_knob_png, main_knob_pngSize },
            { knob_bipolar_png, knob_bipolar_pngSize },
            { speed_knob_png, speed_knob_pngSize },
            { small_knob1_png, small_knob1_pngSize },
            { sidechain_on_png, sidechain_on_pngSize },
            { sidechain_off_png, sidechain_off_pngSize },
            { stop_png, stop_pngSize },
            { start_png, start_pngSize },
            { gears_jpg, gears_jpgSize },
        } },
        .lockMark { lock_png, lock_pngSize },
        .lockedIcon { locksolid_svg, locksolid_svgSize },
        .unlockedIcon { unlocksolid_svg, unlocksolid_svgSize },
        .updateIcon { download_svg, download_svgSize },
        .quietIcon { mehblank_svg, mehblank_svgSize },
        .newsIcon { newspaper_svg, newspaper_svgSize },
        .cornerResizer { corner_svg, corner_svgSize },
        .regularTypeface { OpenSansRegular_ttf, OpenSansRegular_ttfSize },
        .boldTypeface { OpenSansBold_ttf, OpenSansBold_ttfSize },
    };

    return artwork;
}
