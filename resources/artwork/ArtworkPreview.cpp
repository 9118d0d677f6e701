// Looks at the embedded artwork the way the editor will show it, and times its decoding.
//
//     PlinthVantaArtworkPreview OUTPUT_FOLDER
//
// writes sheet.png (every picture at the size it is shown, on the window body; film strips
// at their first, middle and last frames), window-100.png and window-200.png (the pictures
// laid out where the window puts them, at both scales), and prints how long the framework
// takes to decode each picture, and the ten pictures of the image store side by side.
// With --time FILE... it times the decoding of trial files instead.

#include <PlinthVantaArtwork.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Decodes anew on each call, with no cache in between, which is what lets timeDecoding measure it.
// An unknown name gives a null image rather than an error.
juce::Image load (const char* name)
{
    int size = 0;
    const auto* data = PlinthVantaArtwork::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

// The picture is parsed again on each call, so the recolouring never reaches another caller's
// copy. Only parts that are exactly black take the new colour. The result is null when the data
// can't be parsed, so callers test it before drawing.
std::unique_ptr<juce::Drawable> glyph (const char* name, juce::Colour colour)
{
    int size = 0;
    const auto* data = PlinthVantaArtwork::getNamedResource (name, size);
    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

juce::Typeface::Ptr regularFace()
{
    // Created on the first call and shared by later ones, so the font data is parsed once. The
    // first call has to come after main has started the framework.
    static auto face = juce::Typeface::createSystemTypefaceFor (PlinthVantaArtwork::OpenSansRegular_ttf,
                                                                (size_t) PlinthVantaArtwork::OpenSansRegular_ttfSize);
    return face;
}

juce::Typeface::Ptr boldFace()
{
    static auto face = juce::Typeface::createSystemTypefaceFor (PlinthVantaArtwork::OpenSansBold_ttf,
                                                                (size_t) PlinthVantaArtwork::OpenSansBold_ttfSize);
    return face;
}

// One frame of a vertical strip, drawn at half its pixel size as the knobs draw it.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frames, int frame, float x, float y)
{
    // Frames are counted from 0 and stacked downwards, so frame must stay below frames. The
    // strip's height should be a whole multiple of frames, because the division drops any
    // remainder and later frames would then drift.
    const int fh = strip.getHeight() / frames;
    const auto sub = strip.getClippedImage ({ 0, frame * fh, strip.getWidth(), fh });
    // Images are drawn with the alpha of the current colour. Without this, a knob drawn just after
    // the 0x99 outline in drawWindow would come out at 60 percent.
    g.setOpacity (1.0f);
    g.drawImageTransformed (sub, juce::AffineTransform::scale (0.5f).translated (x, y));
}

// The pictures hold two pixels per window unit, so at window scale 2 the factors cancel (0.5 * 2 =
// 1) and each picture pixel lands on one output pixel.
void drawHalf (juce::Graphics& g, const juce::Image& image, float x, float y)
{
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f).translated (x, y));
}

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour, float height = 13.5f)
{
    g.setColour (colour);
    g.setFont (juce::Font (regularFace()).withHeight (height).withHorizontalScale (0.95f));
    g.drawText (text, area, juce::Justification::centred, false);
}

// Moves the origin to the box's corner, so the shapes inside are given relative to it. The saved
// state brings back the caller's origin afterwards; without it everything drawn later would be
// shifted.
void topBox (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto w = r.getWidth(), h = r.getHeight();
    g.saveState();
    g.setOrigin (r.getPosition().toInt());
    g.setColour (juce::Colour (0xff232323));
    g.fillRoundedRectangle (1, 1, w - 2, h - 3, 3);
    // This lighter outline is one unit taller than the dark one drawn over it, so its lower edge
    // stays visible beneath. For a box 29 high the two are 27 and 26 high.
    g.setColour (juce::Colour (0xb2333535));
    g.drawRoundedRectangle (1, 1, w - 2, h - 2, 3, 1);
    g.setColour (juce::Colour (0xff0a0a0b));
    g.drawRoundedRectangle (1, 1, w - 2, h - 3, 3, 1);
    g.restoreState();
}

// Draws a line down and then right, ending in a dot. For (48, 166, 14, 16) it runs from (50, 168)
// to (50, 179) and on to (57, 179), with the dot centred at (58.5, 179), level with the line.
void link (juce::Graphics& g, float x, float y, float w, float h)
{
    juce::Path bracket;
    bracket.startNewSubPath (x + 2, y + 2);
    bracket.lineTo (x + 2, y + h - 3);
    bracket.lineTo (x + w - 5, y + h - 3);
    g.setColour (juce::Colour (0xffd2d2d2));
    g.strokePath (bracket, juce::PathStrokeType (1.25f));
    g.fillEllipse (x + w - 5.5f, y + h - 5, 4, 4);
}

// Decodes its pictures once, on construction, so that the sheet and the windows share them. A name
// that isn't found leaves a null image in its field.
struct Art
{
    juce::Image background = load ("background_png");
    juce::Image mainKnob = load ("main_knob_png");
    juce::Image bipolarKnob = load ("knob_bipolar_png");
    juce::Image speedKnob = load ("speed_knob_png");
    juce::Image smallKnob = load ("small_knob1_png");
    juce::Image start = load ("start_png");
    juce::Image stop = load ("stop_png");
    juce::Image sidechainOff = load ("sidechain_off_png");
    juce::Image sidechainOn = load ("sidechain_on_png");
    juce::Image gears = load ("gears_jpg");
    juce::Image gearsBox = load ("gears_box_png");
    juce::Image wavebox = load ("wavebox_png");
    juce::Image bigShadow = load ("knob_shadow_png");
    juce::Image speedShadow = load ("speed_knob_shadow_png");
    juce::Image smallShadow = load ("small_knob1_shadow_png");
    juce::Image syncOn = load ("sync_on_png");
    juce::Image syncOff = load ("sync_off_png");
    juce::Image lock = load ("lock_png");
};

// Filled by position in main, so a change in the order of the fields must be made there too. The
// floats run from 0 to 1, and gearsFrame is an index into the 280 frames of the gears strip.
struct WindowState
{
    float rate, balance, mix, tremolo, vibrato, panner, speed;
    bool sync, vanta, bypassed;
    int gearsFrame;
};

// Works in window units, 480 by 460, whatever the output scale; the caller sets the scale as a
// transform on g. Later calls paint over earlier ones, so the order of the calls is the order of
// the layers.
void drawWindow (juce::Graphics& g, const Art& art, const WindowState& s)
{
    // Maps 0 to 1 onto the 129 frames of a knob strip, numbered 0 to 128, and cuts off the
    // fraction: 0.35 gives 44.8 and so frame 44, while 1.0 gives 128, the last one. A value above
    // 1 would point past the end of the strip.
    const auto frameFor = [] (float v) { return (int) (v * 128.0f); };
    const auto text = juce::Colour (0xffd2d2d2);

    g.drawImage (art.background, { 0.0f, 0.0f, 480.0f, 460.0f });

    // Top bar.
    if (auto logo = glyph ("brightmosslogo_svg", text))
        logo->drawWithin (g, { 5, 5, 35, 35 }, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (text);
    g.setFont (juce::Font (boldFace()).withHeight (27.0f).withExtraKerningFactor (0.01f));
    g.drawText ("VANTA", juce::Rectangle<int> (39, -1, 150, 46), juce::Justification::centredLeft, false);

    topBox (g, { 139, 9, 238, 29 });
    drawHalf (g, load ("prev_off_2x_png"), 141, 10);
    drawHalf (g, load ("next_off_2x_png"), 141, 24);
    g.setColour (text);
    g.setFont (juce::Font (regularFace()).withHeight (14.0f).withExtraKerningFactor (0.01f));
    g.drawText ("Wide Drift", juce::Rectangle<int> (163, 11, 118, 23), juce::Justification::centredLeft, true);
    drawHalf (g, load ("save_off_2x_png"), 281, 10);
    drawHalf (g, load ("delete_on_2x_png"), 313, 10);
    drawHalf (g, load ("random_off_2x_png"), 345, 10);
    topBox (g, { 379, 9, 92, 29 });
    drawHalf (g, load ("bell_off_2x_png"), 384, 13);
    g.setColour (juce::Colour (0xffe74f47));
    g.fillRoundedRectangle (397, 11, 9, 14, 1);
    g.setColour (juce::Colour (0xfff2f2f2));
    // Changes only the height and keeps the regular face set above for the preset name.
    g.setFont (12.0f);
    g.drawText ("1", juce::Rectangle<int> (398, 12, 7, 12), juce::Justification::centred, false);
    drawHalf (g, load ("more_off_2x_png"), 414, 13);
    drawHalf (g, load (s.bypassed ? "bypass_off_2x_png" : "bypass_on_2x_png"), 444, 13);

    // Gears behind their box.
    drawFrame (g, art.gears, 280, s.gearsFrame, 72, 78);
    g.drawImage (art.gearsBox, { 64, 71, 351, 66 }, juce::RectanglePlacement::centred);

    // Knobs with their shadows.
    const auto knob = [&] (const juce::Image& shadow, const juce::Image& strip, float v, float x, float y) {
        drawHalf (g, shadow, x, y);
        drawFrame (g, strip, 129, frameFor (v), x, y);
    };

    knob (art.bigShadow, art.mainKnob, s.rate, 46, 155);
    knob (art.bigShadow, art.bipolarKnob, s.balance, 300, 155);
    drawHalf (g, s.sync ? art.syncOn : art.syncOff, 37, 142);
    link (g, 48, 166, 14, 16);
    g.drawImage (art.wavebox, { 193, 145, 93, 71 }, juce::RectanglePlacement::centred);

    {
        // A sine as the oscillator display draws it.
        juce::Path wave;
        // The curve starts at x 205, is 69 wide and swings 23 either side of y 179, so it peaks at
        // 156 and bottoms out at 202.
        const float x0 = 197 + 8, w = 85 - 16, yc = 148 + 8 + (62 - 16) * 0.5f, a = (62 - 16) * 0.5f;
        wave.startNewSubPath (x0, yc);

        for (int i = 0; i <= (int) w; ++i)
            wave.lineTo (x0 + (float) i, yc - a * std::sin ((float) i / w * juce::MathConstants<float>::twoPi));

        // Ends on the centre line, so that closing the path runs straight back along it. The fill
        // then lies between the curve and that line, and the stroke draws the line as well.
        wave.lineTo (x0 + w, yc);
        wave.closeSubPath();
        g.setColour (juce::Colour (0xa6dd7e4d));
        g.fillPath (wave);
        g.setColour (juce::Colour (0xffd18864));
        g.strokePath (wave, juce::PathStrokeType (1.0f));
    }

    knob (art.speedShadow, art.speedKnob, s.mix, 215, 245);

    g.setColour (juce::Colour (0xeb1d1f20));
    g.fillRoundedRectangle (46, 326, 241, 100, 7);
    g.setColour (juce::Colour (0x99c26f54));
    g.drawRoundedRectangle (46, 326, 241, 100, 7, 1);

    knob (art.smallShadow, art.smallKnob, s.tremolo, 55, 331);
    knob (art.smallShadow, art.smallKnob, s.vibrato, 133, 331);
    knob (art.smallShadow, art.smallKnob, s.panner, 211, 331);
    knob (art.speedShadow, art.speedKnob, s.speed, 300, 338);
    // The stop picture shows while the state is on, as the key then offers to stop.
    drawHalf (g, s.vanta ? art.stop : art.start, 355, 328);
    link (g, 322, 405, 43, 12);

    g.drawImage (art.lock, { 48, 157, 13, 13 }, juce::RectanglePlacement::centred);

    caption (g, "RATE", { 36, 291, 151, 12 }, text);
    caption (g, "BALANCE", { 290, 291, 151, 12 }, text);
    caption (g, "DIRECT", { 280, 277, 80, 12 }, juce::Colour (0xffd7a88f), 11.5f);
    caption (g, "SIDECHAIN", { 371, 277, 80, 12 }, text, 11.5f);
    caption (g, "WAVE", { 197, 220, 85, 12 }, text);
    caption (g, "SPEED", { 291, 391, 67, 12 }, text);
    caption (g, "MIX", { 206, 298, 67, 12 }, text);
    caption (g, "TREMOLO", { 45, 404, 86, 12 }, text);
    caption (g, "VIBRATO", { 123, 404, 86, 12 }, text);
    caption (g, "PANNER", { 201, 404, 86, 12 }, text);
    caption (g, "VANTA", { 335, 407, 119, 12 }, text);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // An output stream on an existing file starts writing at its end, so without the deletion a
    // second run would append its picture to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Lays out fixed blocks on the 980 by 720 sheet that main creates: knob strips on the left, and
// from x 520 the keys, boxes, buttons, gears, glyphs and font samples. A block that grows has to
// be checked against its neighbours by hand, as nothing here measures them.
void drawSheet (juce::Graphics& g, const Art& art)
{
    float y = 10;

    const auto strips = std::vector<std::pair<const juce::Image*, const juce::Image*>> {
        { &art.mainKnob, &art.bigShadow },
        { &art.bipolarKnob, &art.bigShadow },
        { &art.smallKnob, &art.smallShadow },
        { &art.speedKnob, &art.speedShadow },
    };

    float x = 10;

    for (auto [strip, shadow] : strips)
    {
        float yy = 10;

        // Quarter steps through the 129 frames, from the first, 0, to the last, 128.
        for (int frame : { 0, 32, 64, 96, 128 })
        {
            drawHalf (g, *shadow, x, yy);
            drawFrame (g, *strip, 129, frame, x, yy);
            // The step down uses the strip's width as the height of a frame, which holds for
            // square frames.
            yy += (float) strip->getWidth() / 2.0f + 8.0f;
        }

        x += (float) strip->getWidth() / 2.0f + 14.0f;
    }

    y = 10;
    x = 520;
    for (auto* key : { &art.start, &art.stop, &art.sidechainOff, &art.sidechainOn })
    {
        drawHalf (g, *key, x, y);
        x += 90;
    }

    y = 100;
    x = 520;
    g.drawImage (art.wavebox, { x, y, 93, 71 }, juce::RectanglePlacement::centred);
    drawHalf (g, art.syncOff, x + 110, y);
    drawHalf (g, art.syncOn, x + 145, y);
    g.drawImage (art.lock, { x + 190, y, 13, 13 }, juce::RectanglePlacement::centred);
    g.drawImage (art.lock, { x + 210, y, 32, 32 }, juce::RectanglePlacement::centred);

    y = 190;
    x = 520;
    const char* pairs[] = { "prev", "next", "save", "delete", "random", "bell", "more", "bypass" };

    for (int row = 0; row < 2; ++row)
    {
        float xx = x;

        for (auto* name : pairs)
        {
            // The joined name is a temporary string that lives until the whole statement ends, so
            // the pointer taken from it stays valid during load.
            const auto image = load ((juce::String (name) + (row == 0 ? "_off_2x_png" : "_on_2x_png")).toRawUTF8());
            drawHalf (g, image, xx, y + (float) row * 32);
            xx += 30;
        }
    }

    y = 270;
    for (int i = 0; i < 3; ++i)
    {
        // Frames 0, 139 and 278 of the 280. The offsets of 8 and 7 place the gears in the box as
        // drawWindow does, where they are at (72, 78) and the box at (64, 71).
        drawFrame (g, art.gears, 280, i * 139, 520 + 8, y + 7 + (float) i * 76);
        g.drawImage (art.gearsBox, { 520, y + (float) i * 76, 351, 66 }, juce::RectanglePlacement::centred);
    }

    // Glyphs: light on the body, dark on a menu's light surface, at menu-icon size and larger.
    const char* glyphs[] = { "corner_svg", "locksolid_svg", "unlocksolid_svg", "brightmosslogo_svg", "discord_svg",
                             "instagram_svg", "bluesky_svg", "facebook_svg", "youtube_svg", "gear_svg",
                             "download_svg", "mehblank_svg", "newspaper_svg" };
    y = 520;
    g.setColour (juce::Colour (0xffd2d2d2));
    // The panel spans x 510 to 950 and y 514 to 594. The 13 glyphs, 33 apart, end at 946, and the
    // larger row ends at 574, so both sizes fit on it. More glyphs would need a wider panel.
    g.fillRoundedRectangle (510, y - 6, 440, 80, 3);
    x = 520;

    for (auto* name : glyphs)
    {
        if (auto d = glyph (name, juce::Colour (0xff202020)))
            d->drawWithin (g, { x, y, 16, 16 }, juce::RectanglePlacement::centred, 1.0f);

        if (auto d = glyph (name, juce::Colour (0xff202020)))
            d->drawWithin (g, { x, y + 24, 30, 30 }, juce::RectanglePlacement::centred, 1.0f);

        x += 33;
    }

    y = 610;
    x = 520;

    for (auto* name : glyphs)
    {
        if (auto d = glyph (name, juce::Colour (0xffd2d2d2)))
            d->drawWithin (g, { x, y, 30, 30 }, juce::RectanglePlacement::centred, 1.0f);

        x += 33;
    }

    g.setColour (juce::Colour (0xffd2d2d2));
    g.setFont (juce::Font (regularFace()).withHeight (16.0f));
    g.drawText ("Open Sans Regular 16: Rate 1/16, -12.5 dB, 100%", juce::Rectangle<int> (520, 660, 440, 20), juce::Justification::left);
    g.setFont (juce::Font (boldFace()).withHeight (16.0f));
    g.drawText ("Open Sans Bold 16: Global Settings", juce::Rectangle<int> (520, 684, 440, 20), juce::Justification::left);
}

// The clock is a steady one, so a change of the system time during a run can't distort the result.
// Fractions of a millisecond are kept.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Takes the fastest round instead of the mean, since other work on the machine can only add time.
// The pictures are timed one by one first, then all at once, which shows how much decoding in
// parallel gains.
void timeDecoding()
{
    const char* store[] = { "background_png", "main_knob_png", "knob_bipolar_png", "speed_knob_png", "small_knob1_png",
                            "sidechain_on_png", "sidechain_off_png", "stop_png", "start_png", "gears_jpg" };
    constexpr int rounds = 5;

    std::printf ("decoding with the framework, best of %d:\n", rounds);

    for (auto* name : store)
    {
        // Larger than any real measurement, so the first round always replaces it.
        double best = 1e9;
        int size = 0;
        // Called only for the size that is printed; load looks the data up again for itself.
        PlinthVantaArtwork::getNamedResource (name, size);

        for (int i = 0; i < rounds; ++i)
        {
            const auto start = Clock::now();
            const auto image = load (name);
            // The time is read while the image still exists, so freeing it isn't counted.
            best = std::min (best, millisecondsSince (start));
        }

        std::printf ("  %-20s %9d bytes  %7.1f ms\n", name, size, best);
    }

    double best = 1e9;

    for (int i = 0; i < rounds; ++i)
    {
        // Sized before the threads start, so each one writes to its own element and no lock is
        // needed. The vector must not grow while they run.
        std::vector<juce::Image> images (std::size (store));
        std::vector<std::thread> threads;
        // Taken before the threads are created, so the result includes the cost of starting and
        // joining them.
        const auto start = Clock::now();

        for (size_t k = 0; k < std::size (store); ++k)
            threads.emplace_back ([&images, &store, k] { images[k] = load (store[k]); });

        // Every thread must be joined before the vectors go out of scope: the threads write into
        // images, and destroying a thread that is still joinable ends the program.
        for (auto& t : threads)
            t.join();

        best = std::min (best, millisecondsSince (start));
    }

    std::printf ("  all ten side by side on ten threads: %.1f ms\n", best);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }

    // Has to exist before fonts or drawing are used, and stays alive until main returns.
    juce::ScopedJuceInitialiser_GUI framework;

    // Handled before the output folder is created, so timing trial files writes nothing to disk.
    if (juce::String (argv[1]) == "--time")
    {
        // Trial files from disk: best of five decodes each.
        for (int i = 2; i < argc; ++i)
        {
            juce::MemoryBlock bytes;
            // Read once, outside the timed loop, so only decoding is measured. A file that can't
            // be read leaves the block empty and is listed with 0 bytes.
            juce::File (argv[i]).loadFileAsData (bytes);
            double best = 1e9;

            for (int round = 0; round < 5; ++round)
            {
                const auto start = Clock::now();
                const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
                best = std::min (best, millisecondsSince (start));
            }

            std::printf ("  %-40s %9d bytes  %7.1f ms\n", argv[i], (int) bytes.getSize(), best);
        }

        return 0;
    }

    // A relative path is resolved against the working directory, and an absolute one is taken as
    // it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    timeDecoding();

    const Art art;

    juce::Image sheet (juce::Image::RGB, 980, 720, true);
    {
        // The inner block ends the drawing context before the image is written, so that all
        // drawing has reached the pixels by then.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2c2c2d));
        drawSheet (g, art);
    }
    writePng (sheet, folder.getChildFile ("sheet.png"));

    // The two states take opposite sides of each switch, so that both pictures of the sync, start
    // and bypass buttons appear. The second also covers both ends of the knob range: rate 0.0
    // gives frame 0 and mix 1.0 gives frame 128.
    const WindowState states[] = {
        { 0.35f, 0.25f, 0.7f, 0.5f, 0.3f, 0.0f, 0.62f, true, true, false, 139 },
        { 0.0f, 0.5f, 1.0f, 1.0f, 0.75f, 0.2f, 0.0f, false, false, true, 20 },
    };

    for (int scale : { 1, 2 })
        for (int i = 0; i < 2; ++i)
        {
            juce::Image window (juce::Image::RGB, 480 * scale, 460 * scale, true);
            {
                juce::Graphics g (window);
                // Lets drawWindow keep its 480 by 460 units while the image is 960 by 920 at scale
                // 2.
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                drawWindow (g, art, states[i]);
            }
            // The first state gives window-100.png and window-200.png, and the second gives
            // window-100-b.png and window-200-b.png.
            writePng (window, folder.getChildFile ("window-" + juce::String (scale * 100) + (i == 0 ? "" : "-b") + ".png"));
        }

    return 0;
}
