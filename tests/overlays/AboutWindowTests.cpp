/*
 * Checks the About window's layout, its press counter on the logo and the bubble that counter
 * brings up. The fixture puts the window over a plain component on the desktop and opens it before
 * each test. Presses are direct calls to mouseDown, while fades run on real time, so a test pumps
 * messages until the alpha it needs is reached. The press count lasts from one opening to the
 * next, and the tests with several cases rely on that.
 */
#include "OverlayTestSupport.h"

#include "plugin/editor/AboutWindow.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
/** The About window over a stand-in for the 480 x 460 plug-in window. */
class AboutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.setLookAndFeel (&lookAndFeel);
        plugin.setSize (480, 460);
        plugin.addAndMakeVisible (background);
        background.setBounds (plugin.getLocalBounds());
        // Added hidden, unlike the background: showAbout() is what makes it visible.
        plugin.addChildComponent (about);
        about.setBounds (plugin.getLocalBounds());
        plugin.addToDesktop (0);
        plugin.setVisible (true);
        open();
    }

    /** Shows it and waits for the fade-in: a press while it is still transparent closes nothing. */
    void open()
    {
        about.showAbout();
        overlaytest::pumpUntil ([&] { return about.getAlpha() == 1.0f; });
    }

    void TearDown() override
    {
        plugin.removeFromDesktop();
        // Cleared while both objects are alive, so the component does not keep a pointer to a
        // look-and-feel about to go.
        plugin.setLookAndFeel (nullptr);
    }

    // Coordinates are the About window's own, which match the plug-in's because it fills it from
    // 0, 0.
    void press (int x, int y) { about.mouseDown (overlaytest::pressAt (about, { (float) x, (float) y })); }
    void pressLogo (int times = 1)
    {
        // The middle of the logo strip: 120 + 240 / 2 = 240 across and 73 + 48 / 2 = 97 down.
        for (int i = 0; i < times; ++i)
            press (240, 97);
    }

    // Visibility alone is not enough: a bubble still at alpha 0, before the first step of its
    // fade, counts as not showing.
    bool bubbleShows() { return about.getBubble().isVisible() && about.getBubble().getAlpha() > 0.0f; }

    /** Once the fades are over. */
    void picture (const juce::String& name)
    {
        if (overlaytest::picturesAreWanted())
            overlaytest::savePicture (overlaytest::settledSnapshot (plugin), name);
    }

    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2c2c2d));
            g.setColour (juce::Colour (0xff3a3a3b));
            g.fillRoundedRectangle (20.0f, 70.0f, 440.0f, 370.0f, 6.0f);
            g.setColour (juce::Colour (0xffdd7e4d));
            g.fillEllipse (60.0f, 120.0f, 120.0f, 120.0f);
        }
    };

    // Declared before the components, so it is destroyed after them.
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component plugin;
    Background background;
    AboutWindow about;
};
} // namespace

TEST_F (AboutWindowTest, LaysTheBoxOutInTheMiddle)
{
    // Across, the box is centred: (480 - 240) / 2 = 120. Down, it starts at 62, which is 12 below
    // the exact middle of (460 - 360) / 2 = 50.
    EXPECT_EQ (about.getBoxBounds(), juce::Rectangle<int> (120, 62, 240, 360));
    EXPECT_EQ (about.getLogoStrip(), juce::Rectangle<int> (120, 73, 240, 48));
    EXPECT_EQ (about.getNameLabel().getText(), "Plinth Vanta");
    EXPECT_EQ (about.getNameLabel().getBounds(), juce::Rectangle<int> (120, 135, 240, 20));
    // Spells out version, system and processor, so a change in one of them needs a new text here.
    EXPECT_EQ (about.getVersionLabel().getText(), "Version 1.2.0 (Linux, x64)");
    EXPECT_EQ (about.getVersionLabel().getBounds(), juce::Rectangle<int> (120, 155, 240, 20));
    EXPECT_EQ (about.getBubble().getBounds(), juce::Rectangle<int> (135, 139, 210, 40));

    const char* const headings[] = { "Developers", "Idea", "Thanks", "UI" };
    const char* const names[] = { "Brightmoss Audio", "The team", "our testers", "Brightmoss Design" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (about.getCreditHeading (i).getText(), headings[i]);
        EXPECT_EQ (about.getCreditName (i).getText(), names[i]);
        // Rows are 45 apart, with each name 16 below its heading: headings at 187, 232, 277 and
        // 322, names at 203, 248, 293 and 338.
        EXPECT_EQ (about.getCreditHeading (i).getY(), 187 + 45 * i);
        EXPECT_EQ (about.getCreditName (i).getY(), 203 + 45 * i);
        // Starts as true so that the check fails if the call leaves it unset. A name that takes no
        // clicks lets a press through to the window behind it.
        bool takesClicks = true, childrenTakeClicks = true;
        about.getCreditName (i).getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks);
    }

    ASSERT_NE (about.getLogo(), nullptr);
    // The drawable's bounds are in its own coordinates; its transform brings them to where the
    // logo is placed, and the 0.01 allows for float rounding.
    const auto logoArea = about.getLogo()->getDrawableBounds().transformedBy (about.getLogo()->getTransform());
    EXPECT_TRUE (about.getLogoStrip().toFloat().expanded (0.01f).contains (logoArea));
    EXPECT_NEAR (logoArea.getCentreX(), 240.0f, 0.01f);
    picture ("about");

    // a layout is made again on every showing, not added to
    const auto children = about.getNumChildComponents();
    about.showAbout();
    EXPECT_EQ (about.getNumChildComponents(), children);
}

TEST_F (AboutWindowTest, TheFourthPressOnTheLogoShowsTheBubbleAndLaterOnesChangeIt)
{
    const struct
    {
        // The total since the window opened, not the presses to add.
        int clicks;
        bool shows;
        // Compared while the bubble is hidden too: after 3 presses it already holds its first
        // text.
        const char* text;
    } steps[] = {
        { 3, false, "You are uncommonly curious!" },
        { 4, true, "You are uncommonly curious!" },
        { 5, true, "You are uncommonly curious!" },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 42, true, "42" },
        { 60, true, "42" },
    };

    for (const auto& step : steps)
    {
        // Only the difference is pressed, for example 8 - 6 = 2, so the totals in the table must
        // rise.
        pressLogo (step.clicks - about.getLogoClicks());

        // the bubble fades in: wait for its first step rather than a fixed time, which a
        // loaded machine can overrun before the animator has ticked
        if (step.shows)
            EXPECT_TRUE (overlaytest::pumpUntil ([&] { return bubbleShows(); })) << step.clicks;
        else
            overlaytest::watchForAWhile (100); // for a fade that must not start

        EXPECT_EQ (about.getLogoClicks(), step.clicks);
        EXPECT_EQ (bubbleShows(), step.shows) << step.clicks;
        EXPECT_EQ (about.getBubble().getText(), step.text) << step.clicks;
        EXPECT_TRUE (about.isVisible()) << step.clicks;

        if (step.clicks == 6)
            picture ("about-bubble");
    }
}

TEST_F (AboutWindowTest, CountsTheLogoStripWithItsEdges)
{
    const struct
    {
        int x, y;
        // The strip spans 120 to 360 and 73 to 121 with both ends counted. Rectangle::contains()
        // leaves out the right and bottom edges, so it would turn away 360 and 121.
        bool onStrip;
    } presses[] = {
        { 120, 73, true }, { 360, 121, true }, { 240, 73, true }, { 360, 97, true },
        { 119, 97, false }, { 240, 72, false }, { 361, 97, false }, { 240, 122, false },
    };

    for (const auto& p : presses)
    {
        // Opening again sets the count back to 0 and brings back a window that the previous press
        // closed.
        open();
        press (p.x, p.y);

        EXPECT_EQ (about.getLogoClicks(), p.onStrip ? 1 : 0) << p.x << ", " << p.y;
        EXPECT_EQ (about.isVisible(), p.onStrip) << p.x << ", " << p.y;
    }
}

TEST_F (AboutWindowTest, OnePressOutsideTheLogoClosesIt)
{
    // One point outside the box, one inside it below the logo, and one in the box's top corner,
    // above the strip that begins at 73.
    for (const auto& point : { juce::Point<int> (10, 10), juce::Point<int> (240, 300), juce::Point<int> (125, 65) })
    {
        open();
        // Without this, a window that never opened would pass the check below.
        ASSERT_TRUE (about.isVisible());
        press (point.x, point.y);
        EXPECT_FALSE (about.isVisible()) << point.toString();
    }
}

TEST_F (AboutWindowTest, APressOnTheBubbleHidesItAndReopeningStartsAgain)
{
    pressLogo (4);
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return about.getBubble().getAlpha() == 1.0f; }));

    // the press reaches the window as the bubble's mouse listener
    auto& bubble = about.getBubble();
    // Measured from the bubble at 135, 139, this point is 235, 159 in the window. That lies below
    // the strip's end at 121, where a press on the window itself would close it.
    about.mouseDown (overlaytest::pressAt (bubble, { 100.0f, 20.0f }));
    EXPECT_FALSE (bubbleShows());
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getLogoClicks(), 4);

    // later presses change the text but do not bring the bubble back
    pressLogo (2);
    // The count went on from 4 while the bubble was hidden, so these were the fifth and sixth
    // presses, and the sixth changes the text.
    EXPECT_EQ (bubble.getText(), "Look behind you,\na Three-Headed Monkey!");
    EXPECT_FALSE (bubbleShows());

    // a new opening hides it and needs four presses again
    about.showAbout();
    EXPECT_EQ (about.getLogoClicks(), 0);
    EXPECT_EQ (bubble.getText(), "You are uncommonly curious!");
    pressLogo (3);
    EXPECT_FALSE (bubbleShows());
    pressLogo();
    EXPECT_TRUE (overlaytest::pumpUntil ([&] { return bubbleShows(); }));
}
