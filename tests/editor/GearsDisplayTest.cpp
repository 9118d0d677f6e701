#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/GearsDisplay.h"
#include "plugin/editor/PlinthVantaEditor.h"
#include "trellis/gui/SharedData.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "tests/support/HostRepaint.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

// The gears display paints its frames at the screen's scale, with the box's glass blended over
// them, where its pixels line up with the screen's. What a host shows must stay the pixels of
// the plain paint: the knob's own resampling paint under the framework's own buffers.
namespace
{
GearsDisplay& gearsOf (PlinthVantaPluginWindow& window)
{
    return partsOf (window).gearsDisplay();
}

/** The window painted as it was before the display painted at the screen's scale. */
void paintThePlainWay (PlinthVantaPluginWindow& window)
{
    gearsOf (window).paintAsKnobOnly = true;

    for (auto* buffered : { &partsOf (window).background(), &partsOf (window).gearsOverlay() })
    {
        buffered->setCachedComponentImage (nullptr);
        buffered->setBufferedToImage (true);
    }
}

juce::Image paintWhole (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    auto different = 0;

    for (auto y = 0; y < a.getHeight(); ++y)
        for (auto x = 0; x < a.getWidth(); ++x)
            different += std::memcmp (first.getPixelPointer (x, y), second.getPixelPointer (x, y), (size_t) first.pixelStride) != 0;

    return different;
}

/** Moves the display oscillator to the middle of a gears frame and lets a window's gears timer run. */
void showFrame (PlinthVantaProcessor& processor, PlinthVantaPluginWindow& window, int frame)
{
    processor.displayPhase.store (2.0 * ((frame + 0.5) / (double) (PlinthVantaPluginWindow::gearsFrames - 1)) - 1.0);
    window.timerCallback (PlinthVantaPluginWindow::gearsTimer);
}

/** Two editors of one processor: one that paints as it does, into a host's window, and one
    that paints the plain way, for reference. */
class GearsDisplayTest : public testing::Test
{
protected:
    void open (double scale)
    {
        processor.editorPreferences.windowSize = scale;
        editor = std::make_unique<PlinthVantaEditor> (processor);
        plainEditor = std::make_unique<PlinthVantaEditor> (processor);
        paintThePlainWay (*plainEditor->getWindow());

        for (auto& [shown, hostOf, screenOf] : { std::tie (editor, host, screen), std::tie (plainEditor, plainHost, plainScreen) })
        {
            shown->setVisible (true);
            hostOf = new HostRepaint (*shown);
            shown->setCachedComponentImage (hostOf);
            hostOf->invalidateAll();
            screenOf = juce::Image (juce::Image::ARGB, shown->getWidth(), shown->getHeight(), true);
        }

        showOnScreen();
    }

    void showFrame (int frame)
    {
        ::showFrame (processor, *editor->getWindow(), frame);
        ::showFrame (processor, *plainEditor->getWindow(), frame);
    }

    /** The host repaints what the editor invalidated and shows it; returns that region. */
    juce::RectangleList<int> showOnScreen()
    {
        plainHost->copyToScreen (plainHost->paintInvalidated(), plainScreen);
        const auto region = host->paintInvalidated();
        host->copyToScreen (region, screen);
        return region;
    }

    ~GearsDisplayTest() override
    {
        closeEditor (editor);
        closeEditor (plainEditor);
    }

    ScopedDataHome home;
    PlinthVantaProcessor processor;
    std::unique_ptr<PlinthVantaEditor> editor, plainEditor;
    HostRepaint* host = nullptr; // owned by the editor
    HostRepaint* plainHost = nullptr;
    juce::Image screen, plainScreen;
};

TEST_F (GearsDisplayTest, AHostShowsThePixelsOfThePlainPaintAtEveryScale)
{
    // 100 % and 200 %: frame and glass in one copy. 150 % and 50 %: a frame resampled once
    // would differ from one resampled in place, 123 % and 75 %: the display lands between
    // screen pixels; these paint as a knob. There the framework's pixels at the display's
    // edges depend on how much is repainted, so after a tick the plain editor after the same
    // tick is the reference; where the display paints itself it is the same either way.
    const struct
    {
        double scale;
        GearsDisplay::Painting painting;
    } cases[] { { 1.0, GearsDisplay::Painting::frameUnderBox }, { 2.0, GearsDisplay::Painting::frameUnderBox },
                { 1.5, GearsDisplay::Painting::asKnob },        { 1.23, GearsDisplay::Painting::asKnob },
                { 0.75, GearsDisplay::Painting::asKnob },       { 0.5, GearsDisplay::Painting::asKnob } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale));
        open (c.scale);
        auto& window = *editor->getWindow();
        const auto screenScale = (float) editor->getWidth() / (float) PlinthVantaEditor::logicalWidth;
        EXPECT_EQ (gearsOf (window).getPaintingAt (screenScale), c.painting);
        EXPECT_EQ (countDifferentPixels (screen, paintWhole (*plainEditor)), 0) << "as the editor opens";

        for (const auto frame : { 0, 1, 57, 139, 200, 279 })
        {
            SCOPED_TRACE ("frame " + juce::String (frame));
            showFrame (frame);
            ASSERT_EQ (partsOf (window).gearsDisplay().getCurrentFrame(), frame);

            // a tick repaints the gears' own pixels, and the host shows the plain pixels
            const auto region = showOnScreen();
            EXPECT_EQ (region.getBounds(), (partsOf (window).gearsDisplay().getBounds().toFloat() * screenScale).getSmallestIntegerContainer());
            const auto plain = paintWhole (*plainEditor);
            const auto& plainAfterTheTick = c.painting == GearsDisplay::Painting::asKnob ? plainScreen : plain;
            EXPECT_EQ (countDifferentPixels (screen, plainAfterTheTick), 0) << "after the tick";
            EXPECT_EQ (countDifferentPixels (paintWhole (*editor), plain), 0) << "in a whole repaint";
        }
    }
}

TEST_F (GearsDisplayTest, WhatTheDisplayKeepsFollowsTheStripTheBoxAndTheSize)
{
    open (1.0);

    for (const auto frame : { 3, 4, 5 })
    {
        showFrame (frame);
        showOnScreen();
    }

    const auto brighter = [store = SharedData::getInstance()] (const juce::Image& image)
    {
        return store->adjustBrightnessContrast (image, 0.2f, 0.1f);
    };

    const std::pair<const char*, std::function<void (PlinthVantaPluginWindow&)>> changes[] {
        { "a re-rendered strip", [&] (auto& window) { auto& gears = partsOf (window).gearsDisplay(); gears.setFilmStrip (brighter (gears.filmStrip), gears.frameCount); } },
        { "a new box image", [&] (auto& window) { auto& box = partsOf (window).gearsOverlay(); box.setImage (brighter (box.getImage()), juce::RectanglePlacement::stretchToFit); } },
        { "the box hidden", [&] (auto& window) { partsOf (window).gearsOverlay().setVisible (false); } },
        { "the editor at 200 %", [&] (auto& window) { auto* shown = window.getParentComponent(); shown->setSize (960, 920); (shown == editor.get() ? screen : plainScreen) = juce::Image (juce::Image::ARGB, 960, 920, true); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        change (*editor->getWindow());
        change (*plainEditor->getWindow());
        const auto screenScale = (float) editor->getWidth() / (float) PlinthVantaEditor::logicalWidth;
        EXPECT_NE (gearsOf (*editor->getWindow()).getPaintingAt (screenScale), GearsDisplay::Painting::asKnob);
        host->invalidateAll();
        plainHost->invalidateAll();
        showOnScreen();

        for (const auto frame : { 4, 5, 6 })
        {
            showFrame (frame);
            showOnScreen();
            EXPECT_EQ (countDifferentPixels (screen, paintWhole (*plainEditor)), 0) << "frame " << frame;
        }
    }
}
} // namespace
