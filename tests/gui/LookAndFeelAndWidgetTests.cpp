/*
 * Checks how the look-and-feel picks fonts, places tooltips, parents menus and draws items, and
 * how the badge, label, overlay and bubble behave. Drawing is checked without a window: the code
 * paints into a transparent image and the tests read alpha or exact ARGB values back. The bubble's
 * fades and change messages arrive through the message loop, so its tests must pump messages
 * before they look at the outcome.
 */
#include "tests/gui/GuiTestSupport.h"

#include "trellis/gui/LoadingOverlay.h"
#include "trellis/gui/TrellisBubble.h"
#include "trellis/gui/TrellisLabel.h"
#include "trellis/gui/TrellisLookAndFeel.h"
#include "trellis/gui/TrellisTopBox.h"
#include "trellis/gui/TrellisTopNotificationAmount.h"

#include <gtest/gtest.h>

namespace
{
// A side below 1 is raised to 1, so a component without an area can be painted too. The canvas
// starts transparent, which lets isBlank tell painted from untouched pixels.
juce::Image paintInto (juce::Component& component)
{
    juce::Image canvas (juce::Image::ARGB, juce::jmax (component.getWidth(), 1), juce::jmax (component.getHeight(), 1),
                        true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    component.paintEntireComponent (g, true);
    return canvas;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace

TEST (TrellisLookAndFeel, EveryFontMapsToTheTwoEmbeddedFaces)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    const auto regular = trellis::TrellisLookAndFeel::getRegularTypeface();
    const auto bold = trellis::TrellisLookAndFeel::getBoldTypeface();

    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (regular.get(), trellis::TrellisLookAndFeel::getRegularTypeface().get()) << "made once";

    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)).get(), bold.get());
    // The bold face answers to bold alone; bold with italic falls back to the regular face.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold | juce::Font::italic)).get(), regular.get());
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f)).get(), regular.get());
}

TEST (TrellisLookAndFeel, LabelFontsByName)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Label title ("pluginName"), kept ("ignoreFont"), other ("caption");

    // The same font goes to all three labels, so a difference in the results can come only from
    // their names.
    for (auto* label : { &title, &kept, &other })
        label->setFont (juce::Font ("Serif", 11.0f, juce::Font::italic));

    const auto titleFont = lookAndFeel.getLabelFont (title);
    EXPECT_EQ (titleFont.getHeight(), 27.0f);
    EXPECT_TRUE (titleFont.isBold());
    EXPECT_EQ (lookAndFeel.getLabelFont (kept), kept.getFont());
    // Compared in points because the pixel height that gives one point size depends on the
    // typeface: exchanging the face must keep the point size.
    EXPECT_NEAR (lookAndFeel.getLabelFont (other).getHeightInPoints(), other.getFont().getHeightInPoints(), 1.0e-4);
}

TEST (TrellisLookAndFeel, TooltipsOpenAwayFromTheCentre)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);

    // The parent's centre is (500, 400). A point right of and below it gets its tip to the left
    // and above; one left of and above it gets the tip at +24 and +6. Inequalities are used here
    // because the tip's own size enters its position.
    const auto belowRight = lookAndFeel.getTooltipBounds ("Mix", { 700, 600 }, parent);
    EXPECT_LT (belowRight.getRight(), 700);
    EXPECT_LT (belowRight.getBottom(), 600);

    const auto aboveLeft = lookAndFeel.getTooltipBounds ("Mix", { 100, 100 }, parent);
    EXPECT_EQ (aboveLeft.getX(), 124);
    EXPECT_EQ (aboveLeft.getY(), 106);

    const auto corner = lookAndFeel.getTooltipBounds ("Mix", { 999, 2 }, parent);
    EXPECT_TRUE (parent.contains (corner));
}

TEST (TrellisLookAndFeel, MenusOpenInsideTheTargetsParent)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window, target, loose, fallback;
    window.addChildComponent (target);

    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&target)), &window);
    // A target without a parent leaves the choice to the explicit parent component. With neither,
    // the result is null and JUCE opens the menu in its own desktop window.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (
                   juce::PopupMenu::Options().withTargetComponent (&loose).withParentComponent (&fallback)),
               &fallback);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&loose)), nullptr);
}

TEST (TrellisLookAndFeel, TinyButtonsAndSeparatorsDrawLittleOrNothing)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::TextButton button ("x");
    button.setSize (1, 30);

    juce::Image canvas (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());

    {
        juce::Graphics g (canvas);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, true, true);
    }

    EXPECT_TRUE (isBlank (canvas));

    // Width, height and the painted rows expected. A height of 1 is enough for the separator line,
    // a height of 0 gives none, and a width of 9 is too narrow even at height 6.
    for (const auto& [width, height, rows] : { std::tuple { 40, 1, 1 }, { 40, 0, 0 }, { 9, 6, 0 } })
    {
        canvas.clear (canvas.getBounds());

        {
            juce::Graphics g (canvas);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        }

        int painted = 0;

        // Counts rows, not pixels. Column 5 is there for the 9-wide item, which column 20 would
        // miss.
        for (int y = 0; y < 40; ++y)
            if (canvas.getPixelAt (20, y).getAlpha() != 0 || canvas.getPixelAt (5, y).getAlpha() != 0)
                ++painted;

        EXPECT_EQ (painted, rows) << width << " x " << height;
    }
}

TEST (TrellisLookAndFeel, AnInactiveHighlightedItemKeepsItsFullHighlight)
{
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Image canvas (juce::Image::ARGB, 200, 26, true, juce::SoftwareImageType());

    {
        juce::Graphics g (canvas);
        // The flags say not a separator, not active, highlighted. The expected 198 (0xc6) is fully
        // opaque, so being inactive does not fade the highlight.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 26 }, false, false, true, false, false, "Paste", {}, nullptr, nullptr);
    }

    // 0xffd2d2d2 darker by 0.06: 210 / 1.06 truncated.
    EXPECT_EQ (canvas.getPixelAt (150, 12).getARGB(), 0xffc6c6c6u);
}

//==============================================================================
TEST (SmallWidgets, TheBadgeDrawsOnlyAPositiveCount)
{
    trellis::TrellisTopNotificationAmount badge;
    bool clicks = true, childClicks = true;
    // Both flags start as true, the opposite of what is expected, so a call that left them alone
    // would fail the test.
    badge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "clicks reach the button below";

    for (const auto count : { 0, -3 })
    {
        badge.setAmount (count);
        EXPECT_TRUE (isBlank (paintInto (badge))) << count;
    }

    badge.setAmount (12);
    EXPECT_EQ (badge.getBounds().getWidth(), 11);
    EXPECT_EQ (badge.getBounds().getHeight(), 16);
    EXPECT_EQ (paintInto (badge).getPixelAt (5, 2).getARGB(), 0xffe74f47u);
}

TEST (SmallWidgets, ALabelActsOnlyWithAClickAction)
{
    TrellisLabel label ("caption", "DIRECT");
    label.setSize (60, 20);
    const auto event = guitest::mouseEvent (label, { 5.0f, 5.0f }, guitest::leftButton);

    label.mouseEnter (event);
    label.mouseDown (event);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor());

    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    label.mouseDown (event);
    EXPECT_EQ (clicks, 1);
    label.mouseEnter (event);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (SmallWidgets, TheOverlayRunsItsDotsAndBlocksTheControls)
{
    trellis::LoadingOverlay overlay;
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    bool clicks = false, childClicks = false;
    overlay.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    EXPECT_EQ (trellis::LoadingOverlay::getCaption().length(), 7);

    // The number of dots goes 1, 2, 3, 0 and then starts over; the fifth tick shows that it wraps.
    const char* expected[] = { ".", "..", "...", "", "." };

    for (const auto* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), dots);
    }
}

TEST (SmallWidgets, HidingATransparentBubbleDoesNothing)
{
    struct Counter : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    } counter;

    juce::Component parent;
    parent.setSize (200, 200);
    trellis::TrellisBubble bubble;
    parent.addChildComponent (bubble);
    bubble.setBounds (10, 10, 100, 30);
    bubble.addChangeListener (&counter);

    EXPECT_FALSE (bubble.isVisible());
    bubble.hideBubble();
    // A change message is posted rather than delivered at once, so the queue has to be emptied
    // before a count of 0 means anything.
    ASSERT_TRUE (guitest::deliverPostedMessages());
    EXPECT_EQ (counter.changes, 0);

    bubble.fadeIn();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return bubble.getAlpha() > 0.9f; }));
    // A click hides the bubble at once, while the change message follows through the message loop;
    // hence the direct check first and the pumping after it.
    bubble.mouseDown (guitest::mouseEvent (bubble, { 5.0f, 5.0f }, guitest::leftButton));
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return counter.changes == 1; }));
    bubble.removeChangeListener (&counter);
}

TEST (SmallWidgets, ABubbleFadesInAgainWhileItIsStillFadingOut)
{
    juce::Component parent;
    parent.setSize (200, 200);
    trellis::TrellisBubble bubble;
    parent.addChildComponent (bubble);
    bubble.setBounds (10, 10, 100, 30);

    bubble.fadeIn();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return bubble.getAlpha() > 0.9f; }));
    // the fade-out draws through a proxy in the parent, which goes when that fade ends
    const auto childrenBefore = parent.getNumChildComponents();
    // No messages are pumped between the two calls, so the fade-in begins while the fade-out is
    // still running.
    bubble.hideBubble();
    bubble.fadeIn();

    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return bubble.getAlpha() > 0.9f && parent.getNumChildComponents() <= childrenBefore; }))
        << "the fade-in or the end of the fade-out did not come";
    // Checked once more after the old fade has ended, because its end must not hide a bubble that
    // was shown again.
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_GT (bubble.getAlpha(), 0.9f);
}
