/*
 * Drives a button with synthetic mouse and wheel events and checks its toggle state, its image,
 * its lock menu and what its listeners hear. Most tests first bind the button to an on/off
 * parameter through bindToSync(); the push button test gives it images and no parameter instead.
 * Modifier keys reach the button twice, in the event and through the scripted held value, so both
 * must agree. Menus, action messages and delayed returns need the message loop, which is why the
 * tests pump it before they check such results.
 */
#include "tests/gui/GuiTestSupport.h"

#include "trellis/audio/TrellisParameterBool.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

using guitest::leftButton;
using guitest::mouseEvent;
using guitest::rightButton;

namespace
{
juce::Image flatImage (juce::Colour colour, int width = 100, int height = 100)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// Puts the button in a window that is never shown on the desktop. Members are destroyed in reverse
// order, so the look and feel outlives the window and the window outlives the button.
class ButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 480, 460);
        window.addAndMakeVisible (button);
    }

    // Closing menus is waited for here, while the button and window they may refer to still exist,
    // and the look and feel is detached before it is destroyed.
    void TearDown() override
    {
        EXPECT_TRUE (guitest::closeMenusAndWait()) << "the menus did not close";
        window.setLookAndFeel (nullptr);
    }

    // Attaches the 100 x 100 images at (30, 40); scale 2 then makes the button 50 x 50. Tests set
    // the parameter before this call when they depend on the state that the button starts with.
    void bindToSync()
    {
        button.attachParameter (&sync, off, on, 30, 40);
        button.addListeners (&buttonListener, &actionListener);
        button.setImageScale (2);
    }

    void click (juce::ModifierKeys held)
    {
        // The held value must last through both events, because the button may ask for the
        // realtime modifiers in either of them. It is cleared afterwards so that the next step
        // starts with nothing pressed.
        button.held = held;
        button.mouseDown (mouseEvent (button, { 5.0f, 5.0f }, held));
        button.mouseUp (mouseEvent (button, { 5.0f, 5.0f }, held));
        button.held = {};
    }

    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window;
    guitest::ScriptedButton button;
    guitest::RecordingButtonListener buttonListener;
    guitest::RecordingActionListener actionListener;
    trellis::TrellisParameterBool sync { juce::ParameterID ("LFO Sync", 1), nullptr, juce::StringArray { "off", "on" } };
    juce::Image off = flatImage (juce::Colour (0xff202020));
    juce::Image on = flatImage (juce::Colour (0xffe08020));
};
} // namespace

TEST_F (ButtonTest, ABoundButtonShowsTheParameterAndHalvesItsImages)
{
    sync.setValue (0.0f);
    bindToSync();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (30, 40, 50, 50));
    EXPECT_TRUE (button.lockable);
    EXPECT_EQ (button.getTitle(), "LFO Sync");

    sync.setValue (1.0f);
    // The test sets the parameter directly and asks for the refresh itself; the toggle state and
    // the image must then follow together.
    button.updateFromParameter();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getCurrentImage(), on);
}

TEST_F (ButtonTest, WheelTurnsOnAndOffAndReportsOnlyChanges)
{
    sync.setValue (0.0f);
    bindToSync();

    // The rows build on each other: each starts from the state the row before left, and clicks is
    // the running total, not the count for that row.
    struct Case { float deltaY, deltaX; bool state; int clicks; };
    const Case cases[] = {
        { 0.01f, 0.0f, false, 0 },  // exactly the threshold: nothing
        { -0.01f, 0.0f, false, 0 },
        { 0.2f, 0.0f, true, 1 },    // up turns it on
        { 0.2f, 0.0f, true, 1 },    // further up changes nothing and sends nothing
        { 0.0f, 0.2f, false, 2 },   // rightwards turns it off
        { 0.0f, -0.2f, true, 3 },   // leftwards on
        { -0.2f, 0.0f, false, 4 },  // down off
    };

    for (const auto& c : cases)
    {
        button.mouseWheelMove (mouseEvent (button, {}, {}), guitest::wheel (c.deltaY, c.deltaX));
        EXPECT_EQ (button.getToggleState(), c.state) << c.deltaY << " " << c.deltaX;
        EXPECT_EQ (buttonListener.clicks, c.clicks) << c.deltaY << " " << c.deltaX;
    }
}

TEST_F (ButtonTest, AClickTogglesAndLeftHandedSwapsTheButtons)
{
    sync.setValue (0.0f);
    bindToSync();

    click (leftButton);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (buttonListener.clicks, 1);
    // closeOpenMenus() reports whether a menu was open and closes it in the same call, so every
    // check also clears the way for the next click.
    EXPECT_FALSE (guitest::closeOpenMenus());

    click (leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (guitest::closeOpenMenus()) << "Ctrl-click opens the lock menu instead of toggling";
    EXPECT_EQ (buttonListener.clicks, 1);

    // From here the roles are swapped: the second toggle comes from the right button, and the left
    // one must leave the count at 2.
    button.leftHanded = true;
    click (rightButton);
    EXPECT_FALSE (button.getToggleState()) << "a physical right press toggles";
    EXPECT_EQ (buttonListener.clicks, 2);
    click (leftButton);
    EXPECT_TRUE (guitest::closeOpenMenus()) << "a physical left press opens the menu";
    EXPECT_EQ (buttonListener.clicks, 2);
}

TEST_F (ButtonTest, APushButtonShowsItsOnImageUntil80MillisecondsAfterRelease)
{
    button.setupImages (off, on, 10, 10, &buttonListener);
    button.setImageScale (2);
    EXPECT_FALSE (button.lockable);

    // Written out instead of calling click(), because the image and the click count have to be
    // read between press and release.
    button.held = leftButton;
    button.mouseDown (mouseEvent (button, { 5.0f, 5.0f }, leftButton));
    EXPECT_EQ (button.getCurrentImage(), on);
    EXPECT_EQ (buttonListener.clicks, 1) << "it triggers on mouse down";

    button.mouseUp (mouseEvent (button, { 5.0f, 5.0f }, leftButton));
    button.held = {};
    EXPECT_EQ (button.getCurrentImage(), on);

    // The return runs on a timer, so the message loop is pumped until the state drops; the length
    // of the delay itself is not measured.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return ! button.getToggleState(); }));
    EXPECT_EQ (button.getCurrentImage(), off);
    EXPECT_EQ (buttonListener.clicks, 1) << "the return is not reported";

    click (rightButton);
    EXPECT_FALSE (guitest::closeOpenMenus()) << "a button without a parameter has no menu";
}

TEST_F (ButtonTest, ImageScaleOutsideOneToThreeCountsAsOne)
{
    bindToSync();

    // The width is the image's 100 divided by the scale with the fraction dropped: scale 3 gives
    // 33. Scales 0 and 4 fall back to 1 and so give 100.
    for (const auto [scale, width] : { std::pair { 0, 100 }, { 4, 100 }, { 2, 50 }, { 3, 33 }, { 1, 100 } })
    {
        button.setImageScale (scale);
        EXPECT_EQ (button.imageScale, scale >= 1 && scale <= 3 ? scale : 1);
        EXPECT_EQ (button.getWidth(), width) << scale;
    }
}

TEST_F (ButtonTest, LockingFromTheMenu)
{
    bindToSync();
    // Fills the menu without opening it, so its items can be read directly.
    button.buildContextMenu();

    juce::StringArray texts;
    juce::Array<int> ids;

    // A separator has no text of its own and carries the item ID 0, which is why the second ID
    // expected below is 0.
    for (juce::PopupMenu::MenuItemIterator it (button.contextMenu); it.next();)
    {
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        ids.add (it.getItem().itemID);
    }

    EXPECT_EQ (texts, (juce::StringArray { "Lock", "-", "Lock All", "Unlock All" }));
    EXPECT_EQ (ids, (juce::Array<int> { 1, 0, 3, 4 }));

    button.handleMenuResult (1);
    EXPECT_TRUE (button.locked);
    EXPECT_TRUE (button.lockIndicator.isVisible());
    EXPECT_EQ (button.lockIndicator.getParentComponent(), &window);
    // The indicator sits 2 pixels right of and below the button's corner at (30, 40), in the
    // window's coordinates, as the window is its parent.
    EXPECT_EQ (button.lockIndicator.getBounds(), juce::Rectangle<int> (32, 42, 13, 13));

    button.setVisible (false);
    EXPECT_FALSE (button.lockIndicator.isVisible());

    button.handleMenuResult (3);
    button.handleMenuResult (4);
    // Action messages are delivered through the message loop, not during the call, so they have to
    // be waited for. Their order must match that of the three menu results.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return actionListener.messages.size() >= 3; }));
    EXPECT_EQ (actionListener.messages, (juce::StringArray { "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
}

TEST_F (ButtonTest, WithoutImagesTheButtonHasNoSizeAndDrawsNothing)
{
    button.attachParameter (&sync, juce::Image(), juce::Image(), 30, 40);
    button.setImageScale (2);
    EXPECT_EQ (button.imageWidth, 0);
    EXPECT_EQ (button.getWidth(), 0);
    EXPECT_EQ (button.getHeight(), 0);

    // Gives the button an area to paint in, since without images it has none; a pixel that is
    // still clear then shows that nothing was drawn.
    button.setSize (20, 20);
    juce::Image canvas (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    button.paintButton (g, false, false);
    EXPECT_EQ (canvas.getPixelAt (10, 10).getARGB(), 0u);
}

TEST_F (ButtonTest, AMomentaryButtonHoldsItsParameterOnWhilePressed)
{
    // Stands in for a host and records each value and both ends of every gesture.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        juce::Array<float> values;
        int begins = 0, ends = 0;
        void parameterValueChanged (int, float value) override { values.add (value); }
        void parameterGestureChanged (int, bool starting) override { starting ? ++begins : ++ends; }
    } host;

    sync.setValue (0.0f);
    sync.addListener (&host);
    bindToSync();
    button.momentary = true;
    // Stops the JUCE button from toggling by itself on a click, so that the state follows press
    // and release only.
    button.setClickingTogglesState (false);

    button.held = leftButton;
    button.mouseDown (mouseEvent (button, { 5.0f, 5.0f }, leftButton));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (sync.getValue(), 1.0f);

    button.mouseUp (mouseEvent (button, { 5.0f, 5.0f }, leftButton));
    button.held = {};
    EXPECT_TRUE (guitest::pumpUntil ([&] { return sync.getValue() == 0.0f; })) << "released after the mouse event";
    EXPECT_FALSE (button.getToggleState());
    // Press and release are separate edits: one gesture around the change to 1 and another around
    // the change back to 0, hence two begins and two ends.
    EXPECT_EQ (host.values, (juce::Array<float> { 1.0f, 0.0f }));
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
    // The listener is local while the parameter belongs to the fixture and outlives it, so it must
    // be removed here.
    sync.removeListener (&host);
}
