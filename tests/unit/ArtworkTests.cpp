#include <PlinthVantaArtwork.h>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>

// The embedded artwork is drawn at build time; the editor relies on every picture's pixel
// size, frame layout and format, and on the glyphs and typefaces loading at all.
namespace
{
struct Raster
{
    const char* name;
    const char* data;
    int size;
    int width;
    int height;
    int frames;
    bool alpha;
};

#define PLINTH_RASTER(symbol, w, h, frames, alpha) \
    Raster { #symbol, PlinthVantaArtwork::symbol, PlinthVantaArtwork::symbol##Size, w, h, frames, alpha }

const Raster rasters[] = {
    PLINTH_RASTER (background_png, 960, 920, 1, false),
    PLINTH_RASTER (main_knob_png, 262, 33798, 129, true),
    PLINTH_RASTER (knob_bipolar_png, 262, 33798, 129, true),
    PLINTH_RASTER (speed_knob_png, 94, 12126, 129, true),
    PLINTH_RASTER (small_knob1_png, 132, 17028, 129, true),
    PLINTH_RASTER (sidechain_off_png, 159, 148, 1, true),
    PLINTH_RASTER (sidechain_on_png, 159, 148, 1, true),
    PLINTH_RASTER (start_png, 159, 148, 1, true),
    PLINTH_RASTER (stop_png, 159, 148, 1, true),
    PLINTH_RASTER (gears_jpg, 668, 28000, 280, false),
    PLINTH_RASTER (prev_on_2x_png, 42, 24, 1, true),
    PLINTH_RASTER (prev_off_2x_png, 42, 24, 1, true),
    PLINTH_RASTER (next_on_2x_png, 42, 24, 1, true),
    PLINTH_RASTER (next_off_2x_png, 42, 24, 1, true),
    PLINTH_RASTER (save_on_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (save_off_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (delete_on_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (delete_off_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (random_on_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (random_off_2x_png, 50, 50, 1, true),
    PLINTH_RASTER (bell_on_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (bell_off_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (more_on_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (more_off_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (bypass_on_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (bypass_off_2x_png, 40, 40, 1, true),
    PLINTH_RASTER (wavebox_png, 186, 142, 1, true),
    PLINTH_RASTER (knob_shadow_png, 262, 262, 1, true),
    PLINTH_RASTER (speed_knob_shadow_png, 94, 94, 1, true),
    PLINTH_RASTER (small_knob1_shadow_png, 132, 132, 1, true),
    PLINTH_RASTER (sync_on_png, 52, 52, 1, true),
    PLINTH_RASTER (sync_off_png, 52, 52, 1, true),
    PLINTH_RASTER (gears_box_png, 704, 132, 1, true),
    PLINTH_RASTER (lock_png, 64, 64, 1, true),
};

juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image decode (const Raster& raster)
{
    return decode (raster.data, raster.size);
}

juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const auto h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

// Sum of |difference| over every channel of two equally sized images.
std::int64_t difference (const juce::Image& a, const juce::Image& b)
{
    std::int64_t total = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
        {
            const auto ca = da.getPixelColour (x, y).getARGB();
            const auto cb = db.getPixelColour (x, y).getARGB();

            for (int shift = 0; shift < 32; shift += 8)
                total += std::abs ((int) ((ca >> shift) & 0xff) - (int) ((cb >> shift) & 0xff));
        }

    return total;
}

// Pixels close to the accent colour: the lit value arc.
int accentPixels (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);

            if (c.getAlpha() > 200 && std::abs (c.getRed() - 0xdd) < 12
                && std::abs (c.getGreen() - 0x7e) < 12 && std::abs (c.getBlue() - 0x4d) < 12)
                ++count;
        }

    return count;
}

// How much light an image gives off over a dark body: alpha-weighted luminance.
double lightness (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    double total = 0.0;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            total += c.getFloatAlpha() * c.getPerceivedBrightness();
        }

    return total;
}
} // namespace

TEST (Artwork, EveryRasterDecodesAtItsSizeAndFormat)
{
    for (const auto& raster : rasters)
    {
        SCOPED_TRACE (raster.name);
        const auto image = decode (raster);

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), raster.width);
        EXPECT_EQ (image.getHeight(), raster.height);
        EXPECT_EQ (image.getFormat(), raster.alpha ? juce::Image::ARGB : juce::Image::RGB);
        EXPECT_EQ (raster.height % raster.frames, 0);
    }
}

TEST (Artwork, KnobStripsHoldSquareFramesFromMinimumToMaximum)
{
    struct Strip
    {
        const char* name;
        const char* data;
        int size;
        bool bipolar;
    };

    const Strip strips[] = {
        { "main", PlinthVantaArtwork::main_knob_png, PlinthVantaArtwork::main_knob_pngSize, false },
        { "bipolar", PlinthVantaArtwork::knob_bipolar_png, PlinthVantaArtwork::knob_bipolar_pngSize, true },
        { "speed", PlinthVantaArtwork::speed_knob_png, PlinthVantaArtwork::speed_knob_pngSize, false },
        { "small", PlinthVantaArtwork::small_knob1_png, PlinthVantaArtwork::small_knob1_pngSize, false },
    };

    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.name);
        const auto image = decode (strip.data, strip.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getHeight() / 129, image.getWidth());

        std::array<int, 129> arc {};

        for (int i = 0; i < 129; ++i)
            arc[(size_t) i] = accentPixels (frameOf (image, 129, i));

        if (strip.bipolar)
        {
            // The arc grows from the top centre to either side: least in the middle frame.
            EXPECT_LT (arc[64], arc[0] / 20);
            EXPECT_GT (arc[0], 0);
            EXPECT_GT (arc[128], 0);
            EXPECT_NEAR (arc[0], arc[128], arc[128] / 10);

            for (int i = 0; i < 64; ++i)
                EXPECT_GE (arc[(size_t) i] + 2, arc[(size_t) i + 1]) << "frame " << i;

            for (int i = 64; i < 128; ++i)
                EXPECT_LE (arc[(size_t) i], arc[(size_t) i + 1] + 2) << "frame " << i;
        }
        else
        {
            // Frame 0 is the minimum: no lit arc; it grows with every frame.
            EXPECT_EQ (arc[0], 0);
            EXPECT_GT (arc[128], arc[64]);

            for (int i = 0; i < 128; ++i)
                EXPECT_LE (arc[(size_t) i], arc[(size_t) i + 1] + 2) << "frame " << i;
        }

        // Every frame differs from its neighbour: no frame is repeated or missing.
        for (int i = 0; i < 128; ++i)
            EXPECT_GT (difference (frameOf (image, 129, i), frameOf (image, 129, i + 1)), 0) << "frame " << i;
    }
}

TEST (Artwork, GearsAreAProgressiveJpegThatLoops)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (PlinthVantaArtwork::gears_jpg);
    const auto size = PlinthVantaArtwork::gears_jpgSize;

    ASSERT_GT (size, 4);
    EXPECT_EQ (bytes[0], 0xff);
    EXPECT_EQ (bytes[1], 0xd8);

    // Walk the marker segments up to the first frame header: SOF2 is progressive DCT.
    int frameMarker = -1;

    for (int at = 2; at + 4 <= size;)
    {
        if (bytes[at] != 0xff)
            break;

        const int marker = bytes[at + 1];

        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            frameMarker = marker;
            break;
        }

        at += 2 + (bytes[at + 2] << 8 | bytes[at + 3]);
    }

    EXPECT_EQ (frameMarker, 0xc2);

    const auto image = decode (PlinthVantaArtwork::gears_jpg, size);
    ASSERT_TRUE (image.isValid());

    // After the last frame comes the first without a jump: the step from 279 to 0 is no
    // larger than the usual step between neighbours.
    std::int64_t largestStep = 0;

    for (int i = 0; i < 279; i += 31)
        largestStep = std::max (largestStep, difference (frameOf (image, 280, i), frameOf (image, 280, i + 1)));

    const auto wrapStep = difference (frameOf (image, 280, 279), frameOf (image, 280, 0));
    EXPECT_GT (largestStep, 0);
    EXPECT_LT (wrapStep, largestStep * 3 / 2);
}

namespace
{
/** An image pair: the brighter drawing (pressed, toggled or lit) and the dimmer one. */
struct Pair
{
    const char* name;
    const char* bright;
    int brightSize;
    const char* dim;
    int dimSize;
};
} // namespace

#define PLINTH_PAIR(bright, dim) \
    Pair { #bright, PlinthVantaArtwork::bright, PlinthVantaArtwork::bright##Size, PlinthVantaArtwork::dim, PlinthVantaArtwork::dim##Size }

TEST (Artwork, PressedAndToggledImagesAreBrighterThanNormalOnes)
{
    const Pair pairs[] = {
        PLINTH_PAIR (prev_on_2x_png, prev_off_2x_png),
        PLINTH_PAIR (next_on_2x_png, next_off_2x_png),
        PLINTH_PAIR (save_on_2x_png, save_off_2x_png),
        PLINTH_PAIR (delete_on_2x_png, delete_off_2x_png),
        PLINTH_PAIR (random_on_2x_png, random_off_2x_png),
        PLINTH_PAIR (bell_on_2x_png, bell_off_2x_png),
        PLINTH_PAIR (more_on_2x_png, more_off_2x_png),
        PLINTH_PAIR (bypass_on_2x_png, bypass_off_2x_png), // running bright, bypassed dark
        PLINTH_PAIR (sync_on_png, sync_off_png),
    };

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        const auto bright = decode (pair.bright, pair.brightSize);
        const auto dim = decode (pair.dim, pair.dimSize);
        ASSERT_TRUE (bright.isValid() && dim.isValid());
        EXPECT_GT (lightness (bright), lightness (dim) * 1.15);
    }
}

TEST (Artwork, LitKeysGlowInTheAccentColourAndUnlitOnesDoNot)
{
    const Pair pairs[] = {
        PLINTH_PAIR (stop_png, start_png),
        PLINTH_PAIR (sidechain_on_png, sidechain_off_png),
    };

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        const auto lit = decode (pair.bright, pair.brightSize);
        const auto unlit = decode (pair.dim, pair.dimSize);
        ASSERT_TRUE (lit.isValid() && unlit.isValid());
        EXPECT_GT (accentPixels (lit), 150);
        EXPECT_EQ (accentPixels (unlit), 0);
    }
}
#undef PLINTH_PAIR

TEST (Artwork, ShadowsAreSoftAndHalfTransparentAtMost)
{
    for (const auto* name : { "knob_shadow_png", "speed_knob_shadow_png", "small_knob1_shadow_png" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = PlinthVantaArtwork::getNamedResource (name, size);
        const auto image = decode (data, size);
        ASSERT_TRUE (image.isValid());

        int darkest = 0;
        double total = 0.0, sumX = 0.0, sumY = 0.0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const int alpha = image.getPixelAt (x, y).getAlpha();
                darkest = std::max (darkest, alpha);
                total += alpha;
                sumX += alpha * (x + 0.5);
                sumY += alpha * (y + 0.5);
            }

        EXPECT_GT (darkest, 60);
        EXPECT_LE (darkest, 128);
        // The light comes from the top left: the shadow falls down and to the right.
        ASSERT_GT (total, 0.0);
        EXPECT_GT (sumX / total, image.getWidth() * 0.5);
        EXPECT_GT (sumY / total, image.getHeight() * 0.5);
        // The corners stay clear: the shadow is a blurred disc, not a square.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

TEST (Artwork, GlyphsParseIntoRecolourableDrawables)
{
    for (const auto* name : { "corner_svg", "locksolid_svg", "unlocksolid_svg", "brightmosslogo_svg", "discord_svg",
                              "instagram_svg", "bluesky_svg", "facebook_svg", "youtube_svg", "gear_svg",
                              "download_svg", "mehblank_svg", "newspaper_svg" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = PlinthVantaArtwork::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);

        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // The editor recolours glyphs by replacing their black.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colour (0xffd2d2d2)));

        juce::Image canvas (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (canvas);
            drawable->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        EXPECT_GT (lightness (canvas), 64.0) << "the glyph draws something";
    }
}

TEST (Artwork, TypefacesLoadAsOpenSans)
{
    struct Face
    {
        const char* data;
        int size;
        const char* style;
    };

    for (const auto& face : { Face { PlinthVantaArtwork::OpenSansRegular_ttf, PlinthVantaArtwork::OpenSansRegular_ttfSize, "Regular" },
                              Face { PlinthVantaArtwork::OpenSansBold_ttf, PlinthVantaArtwork::OpenSansBold_ttfSize, "Bold" } })
    {
        SCOPED_TRACE (face.style);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), face.style);

        const juce::Font font = juce::Font (typeface).withHeight (100.0f);
        const auto outline = [&font] (juce::juce_wchar c) {
            juce::Path path;
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
            glyphs.createPath (path);
            return path.toString();
        };

        // Letters of European preset names, digits and the signs of the value texts have
        // glyphs of their own, not the placeholder that a character outside the cut gets.
        const auto placeholder = outline (0x4e00);

        for (const auto c : juce::String::fromUTF8 ("VANTAhz09%/.-+\xc3\xa4\xc3\xa9\xc3\xb1\xc3\x9f\xc5\x81\xc5\x9b\xc4\x8d\xc5\x91\xe2\x80\x93\xe2\x82\xac"))
            EXPECT_NE (outline (c), placeholder) << "U+" << juce::String::toHexString ((int) c);

        // The pairs are kerned: "AV" is narrower than its two letters apart.
        EXPECT_LT (font.getStringWidthFloat ("AV"), font.getStringWidthFloat ("A") + font.getStringWidthFloat ("V") - 2.0f);
    }
}
