/*
 * Drives a knob with synthetic mouse and wheel events and checks its value, the strip frame it
 * paints, its lock menu and the bubbles that show or take a value. Most tests start with bind(),
 * which connects the knob to a parameter and a numbered strip, and then use press() and release().
 * The knob's own value and the parameter are checked separately, since typing a value changes the
 * parameter and leaves the knob to be synchronised by its window. Bubbles fade and messages arrive
 * through the message loop, so such results are pumped for.
 */
#include "tests/gui/GuiTestSupport.h"

#include "trellis/audio/TrellisParameterChoice.h"
#include "trellis/audio/TrellisParameterFloat.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

using guitest::leftButton;
using guitest::middleButton;
using guitest::mouseEvent;
using guitest::rightButton;

namespace
{
/** A strip whose frames are each one flat grey, frame i at level i, so a painted knob tells its frame. */
juce::Image numberedStrip (int frames, int side)
{
    // The frames are stacked from top to bottom, so frame i starts at y = i * side.
    juce::Image strip (juce::Image::ARGB, side, side * frames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        // The level is a single byte, so only the first 256 frames have a grey of their own; frame
        // 256 would look like frame 0.
        g.setColour (juce::Colour ((juce::uint8) i, (juce::uint8) i, (juce::uint8) i));
        g.fillRect (0, i * side, side, side);
    }

    return strip;
}

// Paints the knob and reads the grey at its centre, which is the frame number for strips from
// numberedStrip. Reading the middle keeps clear of edges, where scaling could blend in other
// pixels.
int paintedFrame (trellis::TrellisKnob& knob)
{
    juce::Image canvas (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    knob.paint (g);
    return canvas.getPixelAt (knob.getWidth() / 2, knob.getHeight() / 2).getRed();
}

// Holds the knob, its window and two parameters. The look and feel is declared first and therefore
// destroyed last, after the components that use it.
class KnobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 480, 460);
        window.addAndMakeVisible (knob);
        knob.addListener (&sliderListener);
        knob.addActionListener (&actionListener);
    }

    void TearDown() override
    {
        // Menus are closed while the knob still exists, since an open one could otherwise deliver
        // its result later.
        EXPECT_TRUE (guitest::closeMenusAndWait()) << "the menus did not close";
        knob.removeListener (&sliderListener);
        window.setLookAndFeel (nullptr);
    }

    // Shows the knob at (40, 40) with value display mode 2 and the window as the bubbles' parent.
    // Scale 2 halves the strip's 20 pixel frames, so the knob is 10 x 10, and the positions
    // expected in the tests below follow from that.
    void bind (juce::RangedAudioParameter* parameter, int frames = 129)
    {
        knob.bindToParameter (parameter, numberedStrip (frames, 20), frames, 40, 40);
        knob.setValueDisplayMode (2, &window);
        knob.imageScale = 2;
        knob.placeLockIndicator();
    }

    // Leaves the modifiers held until release(), which passes the same ones on with the mouse-up
    // event.
    void press (juce::ModifierKeys held, juce::Point<float> at = { 5.0f, 5.0f })
    {
        knob.held = held;
        knob.mouseDown (mouseEvent (knob, at, held));
    }

    void release()
    {
        knob.mouseUp (mouseEvent (knob, { 5.0f, 5.0f }, knob.held));
        knob.held = {};
    }

    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window;
    guitest::ScriptedKnob knob;
    guitest::RecordingSliderListener sliderListener;
    guitest::RecordingActionListener actionListener;

    trellis::TrellisParameterFloat mix { juce::ParameterID ("Mix", 1), 0.25f, nullptr, std::pair { 0.0f, 1.0f } };
    // Ten choices lie 1/9 apart on the knob's range of 0 to 1.
    trellis::TrellisParameterChoice wave { juce::ParameterID ("LFO Wave", 1), 0.0f, nullptr,
                                           juce::StringArray { "SINE", "TRIANGLE", "RAMP UP", "RAMP DOWN", "SQUARE",
                                                               "SINE UP", "SINE DOWN", "EXP UP", "EXP DOWN", "S&H" } };
};
} // namespace

TEST_F (KnobTest, FrameRuleAtTheEndsAndInside)
{
    bind (&mix);
    ASSERT_EQ (knob.getWidth(), 10);

    struct Case { double value; int frame; };
    // With 129 frames the frame is the whole part of value * 128: 0.5 gives 64, and just under
    // 127/128 gives 126, not 127. Only the full value 1.0 reaches the last frame, 128.
    const Case cases[] = {
        { 0.0, 0 }, { 1.0, 128 }, { 0.5, 64 },
        { 1.0 / 128.0 + 1.0e-6, 1 }, { 1.0 / 128.0 - 1.0e-6, 0 }, // just below a boundary: the lower frame
        { 127.0 / 128.0 - 1.0e-6, 126 },
    };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        // The computed frame and the painted one are checked separately, so a right number with a
        // wrong place in the strip is noticed too.
        EXPECT_EQ (knob.getCurrentFrame(), c.frame) << c.value;
        EXPECT_EQ (paintedFrame (knob), c.frame) << c.value;
    }
}

TEST_F (KnobTest, WithoutAStripNothingIsDrawn)
{
    knob.bindToParameter (&mix, juce::Image(), 129, 0, 0);
    // The knob needs an area before a clear pixel can prove that nothing was painted.
    knob.setSize (20, 20);
    juce::Image canvas (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    knob.paint (g);
    EXPECT_EQ (canvas.getPixelAt (10, 10).getARGB(), 0u);
}

TEST_F (KnobTest, WheelOnASteppedParameterMovesOneStepPerNotchAndWraps)
{
    bind (&wave, 10);
    // Positions the knob without telling the listener, so that the counts at the end include the
    // wheel notches alone.
    knob.setValue (0.0, juce::dontSendNotification);

    knob.mouseWheelMove (mouseEvent (knob, {}, {}), guitest::wheel (0.1f));
    EXPECT_NEAR (knob.getValue(), 1.0 / 9.0, 1.0e-9);

    knob.setValue (1.0, juce::dontSendNotification);
    knob.mouseWheelMove (mouseEvent (knob, {}, {}), guitest::wheel (0.1f));
    EXPECT_EQ (knob.getValue(), 0.0) << "up from the maximum lands on the minimum";

    knob.mouseWheelMove (mouseEvent (knob, {}, {}), guitest::wheel (-0.1f));
    EXPECT_EQ (knob.getValue(), 1.0) << "down from the minimum lands on the maximum";

    // The knob is at 1.0 after the previous notch. The same upward delta marked as reversed counts
    // as downwards, so it moves to 8/9 instead of wrapping to 0.
    knob.mouseWheelMove (mouseEvent (knob, {}, {}), guitest::wheel (0.1f, 0.0f, true));
    EXPECT_NEAR (knob.getValue(), 8.0 / 9.0, 1.0e-9) << "a reversed wheel moves the other way";

    // Each notch is a complete edit that the window can wrap in a gesture.
    EXPECT_EQ (sliderListener.dragStarts, 4);
    EXPECT_EQ (sliderListener.dragEnds, 4);
    EXPECT_EQ (sliderListener.valueChanges, 4);
    EXPECT_FALSE (sliderListener.changeOutsideDrag);
}

TEST_F (KnobTest, DoubleClickAndAltClickResetToTheDefaultInsideOneDrag)
{
    trellis::TrellisParameterFloat atMaximum { juce::ParameterID ("Tremolo", 1), 1.0f, nullptr, std::pair { 0.0f, 1.0f } };
    trellis::TrellisParameterFloat atMinimum { juce::ParameterID ("Panner", 1), 0.0f, nullptr, std::pair { 0.0f, 1.0f } };

    // The defaults are the two ends of the range and the knob starts at 0.5, so a reset has to
    // move it in either case.
    for (auto* parameter : { &atMaximum, &atMinimum })
    {
        bind (parameter);
        knob.setValue (0.5, juce::dontSendNotification);
        // Clears the counts from the earlier pass; the listener stays registered because its
        // address does not change.
        sliderListener = {};

        knob.mouseDoubleClick (mouseEvent (knob, { 5.0f, 5.0f }, leftButton, 2));
        EXPECT_EQ (knob.getValue(), (double) parameter->getDefaultValue());
        EXPECT_EQ (sliderListener.dragStarts, 1);
        EXPECT_EQ (sliderListener.valueChanges, 1);
        EXPECT_EQ (sliderListener.dragEnds, 1);

        knob.setValue (0.5, juce::dontSendNotification);
        // Alt-click takes the ordinary press path, unlike the double click, and has to arrive at
        // the same default.
        press (leftButton.withFlags (juce::ModifierKeys::altModifier));
        release();
        EXPECT_EQ (knob.getValue(), (double) parameter->getDefaultValue());
    }
}

TEST_F (KnobTest, LeftHandedSwapsTheButtons)
{
    bind (&mix);
    knob.leftHanded = true;

    press (rightButton);
    EXPECT_EQ (sliderListener.dragStarts, 1) << "a physical right press drags";
    // Also closes a menu if one is open, so the following press starts without any.
    EXPECT_FALSE (guitest::closeOpenMenus());
    release();

    press (leftButton);
    EXPECT_TRUE (guitest::closeOpenMenus()) << "a physical left press opens the menu";
    release();

    press (middleButton);
    EXPECT_TRUE (guitest::closeOpenMenus()) << "the middle button alone counts as a right click";
    release();

    // Still the one drag of the first press: neither press that opened a menu may start another.
    EXPECT_EQ (sliderListener.dragStarts, 1);
}

TEST_F (KnobTest, ShiftClickOpensTheTypeInOnlyWhenValuesAreEditable)
{
    bind (&mix);
    press (leftButton.withFlags (juce::ModifierKeys::shiftModifier));
    release();
    // The field replaces the drag: it exists after the click, the drag count is still 0, and its
    // text is the value 0.25 as a percentage.
    ASSERT_NE (knob.typeInBubble, nullptr);
    EXPECT_EQ (sliderListener.dragStarts, 0);
    EXPECT_EQ (knob.typeInBubble->getEditor().getText(), "25%");

    guitest::ScriptedKnob displayOnly;
    window.addAndMakeVisible (displayOnly);
    displayOnly.bindToParameter (&mix, numberedStrip (129, 20), 129, 0, 0);
    // Mode 4 without a parent shows values but does not let them be edited, so the same
    // Shift-click has to fall through to a normal drag.
    displayOnly.setValueDisplayMode (4, nullptr);
    guitest::RecordingSliderListener plain;
    displayOnly.addListener (&plain);

    displayOnly.held = leftButton.withFlags (juce::ModifierKeys::shiftModifier);
    displayOnly.mouseDown (mouseEvent (displayOnly, { 5.0f, 5.0f }, displayOnly.held));
    displayOnly.mouseUp (mouseEvent (displayOnly, { 5.0f, 5.0f }, displayOnly.held));
    EXPECT_EQ (displayOnly.typeInBubble, nullptr);
    EXPECT_EQ (plain.dragStarts, 1) << "a plain click";
    // The listener is declared after this knob and is destroyed before it, so it must be removed
    // while both exist.
    displayOnly.removeListener (&plain);
}

TEST_F (KnobTest, TheGearsDisplayHasNoMenuAndShowsNoValue)
{
    // No parameter is bound here. The knob is then disabled, has no value text and must not react
    // to the press that opens a menu elsewhere.
    knob.bindToParameter (nullptr, numberedStrip (280, 20), 280, 0, 0);
    knob.setValueDisplayMode (3, nullptr);
    ASSERT_TRUE (guitest::closeMenusAndWait()) << "the menus did not close";

    EXPECT_EQ (knob.getTextFromValue (0.3), "na");
    press (rightButton);
    release();
    EXPECT_FALSE (guitest::closeOpenMenus());
    EXPECT_FALSE (knob.isEnabled());
}

TEST_F (KnobTest, LockingFromTheMenuAndTheIndicator)
{
    bind (&mix);

    knob.buildContextMenu();
    juce::StringArray top, lockItems;
    juce::Array<int> lockIds;

    // The lock items sit one level down, in the submenu of "Parameter Lock", so each item with a
    // submenu is walked as well. Separators report the ID 0.
    for (juce::PopupMenu::MenuItemIterator it (knob.contextMenu); it.next();)
    {
        auto& item = it.getItem();
        top.add (item.isSeparator ? "-" : item.text);

        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                lockItems.add (sub.getItem().isSeparator ? "-" : sub.getItem().text);
                lockIds.add (sub.getItem().itemID);
                EXPECT_TRUE (sub.getItem().isSeparator || sub.getItem().isEnabled);
            }
    }

    EXPECT_EQ (top, (juce::StringArray { "Edit Value", "-", "Parameter Lock" }));
    EXPECT_EQ (lockItems, (juce::StringArray { "Lock", "-", "Lock All", "Unlock All" }));
    EXPECT_EQ (lockIds, (juce::Array<int> { 1, 0, 3, 4 }));

    knob.handleMenuResult (1);
    EXPECT_TRUE (knob.locked);
    EXPECT_TRUE (knob.lockIndicator.isVisible());
    EXPECT_EQ (knob.lockIndicator.getParentComponent(), &window);
    // The indicator is a child of the window and sits 2 pixels right of and below the knob's
    // corner at (40, 40).
    EXPECT_EQ (knob.lockIndicator.getBounds(), juce::Rectangle<int> (42, 42, 13, 13));

    // The indicator is not a child of the knob, so hiding the knob does not hide it by itself; the
    // knob has to pass the change on in both directions.
    knob.setVisible (false);
    EXPECT_FALSE (knob.lockIndicator.isVisible());
    knob.setVisible (true);
    EXPECT_TRUE (knob.lockIndicator.isVisible());

    // Built again because the first lock item depends on the state: a locked knob offers "Unlock"
    // with the ID 2 instead of "Lock" with the ID 1.
    knob.buildContextMenu();
    juce::PopupMenu::MenuItemIterator it (knob.contextMenu);

    // Stops at the first item that has a submenu.
    while (it.next() && it.getItem().subMenu == nullptr) {}

    juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu);
    ASSERT_TRUE (sub.next());
    EXPECT_EQ (sub.getItem().text, "Unlock");
    EXPECT_EQ (sub.getItem().itemID, 2);
    EXPECT_NE (sub.getItem().image, nullptr);

    knob.handleMenuResult (2);
    knob.handleMenuResult (3);
    knob.handleMenuResult (4);
    // JUCE reports 0 when a menu is dismissed without a choice. It must send nothing, so four
    // messages are expected from the five results handled in this test.
    knob.handleMenuResult (0);
    ASSERT_TRUE (guitest::deliverPostedMessages());
    // Locking and unlocking this one knob send the same message, which therefore appears twice.
    EXPECT_EQ (actionListener.messages,
               (juce::StringArray { "LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
    EXPECT_FALSE (knob.locked);
}

// Without a parameter the knob has nothing to lock, so the request must leave the flag unset.
TEST_F (KnobTest, LockingAKnobThatIsNotLockableOnlyHidesTheIndicator)
{
    knob.bindToParameter (nullptr, numberedStrip (129, 20), 129, 0, 0);
    knob.placeLockIndicator();
    knob.setLocked (true);
    EXPECT_FALSE (knob.locked);
    EXPECT_FALSE (knob.lockIndicator.isVisible());
}

TEST_F (KnobTest, TypeInSetsTheParameterAsOneGestureAndStaysReadyForTheNext)
{
    // Counts what a host would see: each typed value should be one gesture holding one change.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0, values = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { starting ? ++begins : ++ends; }
    } host;

    mix.addListener (&host);
    bind (&mix);
    knob.openTypeInBubble();
    auto& editor = knob.typeInBubble->getEditor();

    struct Case { const char* typed; float value; const char* shown; };
    // The rows run in one field without reopening it, and each value differs from the one before,
    // so every entry produces a change to count.
    const Case cases[] = {
        { "60", 0.6f, "60%" },
        { "12.5%", 0.125f, "12%" },
        { "abc", 0.0f, "0%" },    // a text without a number reads as 0
        { "250", 1.0f, "100%" },  // clamped into the range
    };

    for (const auto& c : cases)
    {
        // Sets the text without a change notification; the return key call is what applies it.
        editor.setText (c.typed, false);
        knob.typeInBubble->textEditorReturnKeyPressed (editor);
        EXPECT_FLOAT_EQ (mix.getValue(), c.value) << c.typed;
        EXPECT_EQ (editor.getText(), c.shown) << c.typed;
        // Everything is selected again, so the next typed character replaces the shown value.
        EXPECT_EQ (editor.getHighlightedRegion().getLength(), editor.getTotalNumChars());
    }

    EXPECT_EQ (host.begins, 4);
    EXPECT_EQ (host.ends, 4);
    EXPECT_EQ (host.values, 4);
    // Only the parameter has moved. The knob still holds the 0.25 it was bound with, because no
    // window is there to bring it up to date.
    EXPECT_NEAR (knob.getValue(), 0.25, 1.0e-6) << "the knob waits for the window's resync";
    mix.removeListener (&host);
}

TEST_F (KnobTest, FadingBubbleShowsTheValueAboveTheKnobAndFadesInAgainAfterFadingOut)
{
    bind (&mix);
    // The knob is 10 high, so the offset is -46.
    knob.bubbleYOffset = -(float) knob.getHeight() - 36.0f;
    press (leftButton);
    release();

    // The pointer is used through both presses, so the knob has to bring the same bubble back and
    // not make a new one.
    auto* bubble = knob.fadingBubble.get();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &window);
    EXPECT_EQ (bubble->getText(), "25%");
    // The top is at 40 - 31 = 9 and the bubble is 25 high, so it ends at 34, 6 pixels above the
    // knob.
    EXPECT_EQ (bubble->getY(), knob.getY() - 31);
    EXPECT_EQ (bubble->getHeight(), 25);

    // Waits for the complete fade-out, so that the second press has to start from a hidden, fully
    // transparent bubble.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! bubble->isVisible() && bubble->getAlpha() == 0.0f; }));

    press (leftButton);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return bubble->getAlpha() > 0.5f; }));
    release();
}

TEST_F (KnobTest, PopUpBubblePointsAtTheKnobAndGoesAwayAfterRelease)
{
    bind (&mix);
    // Mode 1 uses the pop-up bubble in place of the fading one that bind() selects.
    knob.setValueDisplayMode (1, &window);
    press (leftButton);

    ASSERT_NE (knob.popupBubble, nullptr);
    EXPECT_EQ (knob.popupBubble->getParentComponent(), &window);
    EXPECT_EQ (knob.popupBubble->getText(), "25%");
    EXPECT_TRUE (knob.popupBubble->isVisible());

    release();
    // Reads the knob's member on every pass and keeps no pointer of its own, since the bubble is
    // deleted while the loop runs.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return knob.popupBubble == nullptr; })) << "deleted 500 ms after release";
}

TEST_F (KnobTest, WithoutABubbleParentTheBubblesStayOutOfTheWindow)
{
    bind (&mix);
    // Same mode as in bind(), but with no parent: the bubble is still created and simply belongs
    // to no component.
    knob.setValueDisplayMode (2, nullptr);
    press (leftButton);
    release();

    ASSERT_NE (knob.fadingBubble, nullptr);
    EXPECT_EQ (knob.fadingBubble->getParentComponent(), nullptr);
    // its fade-out has nothing to draw on and must not fail
    EXPECT_TRUE (guitest::pumpUntil ([&] { return knob.fadingBubble->getAlpha() == 0.0f; }))
        << "the bubble did not fade out";
}

TEST_F (KnobTest, TheTypeInOpensAgainWhileItIsStillFadingOut)
{
    // Escape or a drag fades the field out over 300 ms; asking for it again meanwhile must
    // show it, not leave it hidden with the keys going nowhere.
    bind (&mix);

    // Both ways of asking for the field are tried; 8 is the menu result of "Edit Value".
    struct Case { const char* how; std::function<void()> reopen; };
    const Case cases[] = {
        { "Shift-click", [this] { press (leftButton.withFlags (juce::ModifierKeys::shiftModifier)); release(); } },
        { "Edit Value", [this] { knob.handleMenuResult (8); } },
    };

    for (const auto& c : cases)
    {
        knob.openTypeInBubble();
        auto* field = knob.typeInBubble.get();
        // The fade-out should start from a field that is almost opaque, not from one that is still
        // appearing.
        ASSERT_TRUE (guitest::pumpUntil ([&] { return field->getAlpha() > 0.9f; })) << c.how;

        // the fade-out draws through a proxy in the window, which goes when that fade ends
        const auto childrenBefore = window.getNumChildComponents();
        field->fadeOut();
        // The field is hidden as soon as its fade-out starts, which is the state it is reopened
        // from.
        ASSERT_FALSE (field->isVisible()) << c.how;
        c.reopen();

        EXPECT_TRUE (field->isVisible()) << c.how;
        EXPECT_TRUE (guitest::pumpUntil ([&] { return field->getAlpha() > 0.9f && window.getNumChildComponents() <= childrenBefore; }))
            << c.how << ": the fade-in or the end of the fade-out did not come";
        // Checked again once the old fade has ended, because its end must not hide the reopened
        // field.
        EXPECT_TRUE (field->isVisible()) << c.how;
        EXPECT_GT (field->getAlpha(), 0.9f) << c.how;

        // Brings the field back to fully transparent, so the next way of reopening starts from the
        // same point.
        field->fadeOut();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return field->getAlpha() == 0.0f; })) << c.how;
    }
}

TEST_F (KnobTest, TheTypeInFieldOpensBelowTheKnobAtItsSize)
{
    // The fade-in keeps the bounds that the field has when it starts, so the field must be
    // placed first: a field faded in before it was placed shrank back to nothing.
    bind (&mix);
    knob.typeInWidth = 70;
    // The field is centred under the knob: the knob's middle is at 45, and 45 - 70 / 2 = 10 equals
    // 40 - 30. Its top is 5 below the knob's bottom edge at 50, at y = 55.
    const juce::Rectangle<int> expected (knob.getX() - 30, knob.getBottom() + 5, 70, 28);

    struct Case { const char* how; bool fresh; std::function<void()> open; };
    const Case cases[] = {
        { "first Shift-click", true, [this] { press (leftButton.withFlags (juce::ModifierKeys::shiftModifier)); release(); } },
        { "first Edit Value", true, [this] { knob.handleMenuResult (8); } },
        { "Shift-click again", false, [this] { press (leftButton.withFlags (juce::ModifierKeys::shiftModifier)); release(); } },
    };

    for (const auto& c : cases)
    {
        // A fresh case drops the old field so that it is created and placed anew; the last case
        // reuses the field that the second one opened.
        if (c.fresh)
            knob.typeInBubble.reset();

        c.open();
        ASSERT_NE (knob.typeInBubble, nullptr) << c.how;
        auto* field = knob.typeInBubble.get();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return field->getAlpha() > 0.9f; })) << c.how;
        // The bounds are compared only after the animation is over, because it could still change
        // them while it runs.
        ASSERT_TRUE (guitest::fadeIsOver (*field, 0.9f)) << c.how;

        EXPECT_EQ (field->getBounds(), expected) << c.how;
        EXPECT_TRUE (field->isVisible()) << c.how;
        // In the field's own coordinates: the editor fills the field's width and is shifted up by
        // 2 pixels.
        EXPECT_EQ (field->getEditor().getBounds(), juce::Rectangle<int> (0, -2, 70, 28)) << c.how;
    }
}
