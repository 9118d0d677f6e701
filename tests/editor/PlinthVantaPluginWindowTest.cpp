/*
 * Tests the plugin window inside a real editor and processor: layout, captions, gestures, locks,
 * timers, the re-render and the OpenGL switch. Mouse events are handed straight to the controls,
 * and the results are read from the processor's parameters, where a GestureRecorder counts begins,
 * ends and changes outside a gesture. In the other direction, a value set on a parameter reaches
 * the controls through the window's resync timer, which tests either call at once or wait for by
 * pumping messages. The window belongs to the editor, so a test that replaces the editor must
 * fetch the window pointer again.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

class PluginWindowTest : public testing::Test
{
protected:
    PluginWindowTest()
    {
        editor = std::make_unique<PlinthVantaEditor> (processor);
        window = editor->getWindow();
    }

    // Closes the editor in the destructor's body, which runs before the members are destroyed, so
    // the processor and the data home are still alive while it closes.
    ~PluginWindowTest() override
    {
        closeEditor (editor);
    }

    // Matches the exact text, among the plain captions first and then the clickable ones, and
    // returns null when neither list has it. The pointer is good until the panel is rebuilt, which
    // makes new captions.
    TrellisLabel* captionWithText (const juce::String& text)
    {
        for (auto* caption : parts().captions())
            if (caption->getText() == text)
                return caption;

        for (auto* caption : parts().clickableCaptions())
            if (caption->getText() == text)
                return caption;

        return nullptr;
    }

    /** The window's parts, which the tests look at and drive. */
    PlinthVantaPluginWindow::TestAccess parts() const { return partsOf (*window); }

    /** What the window's 55 ms timer does, at once. */
    void letTheWindowResync() { window->timerCallback (PlinthVantaPluginWindow::resyncTimer); }

    // The order matters: the data home outlives the processor, and the processor outlives the
    // editor that refers to it.
    ScopedDataHome home;
    PlinthVantaProcessor processor;
    std::unique_ptr<PlinthVantaEditor> editor;
    // Not owned. It dangles as soon as the editor is destroyed, so it has to be set again together
    // with the editor.
    PlinthVantaPluginWindow* window = nullptr;
};

TEST_F (PluginWindowTest, PanelControlsSitAtTheirPlaces)
{
    // Places in the window's own coordinates, which do not depend on the editor's scale. The
    // parent is checked as well as the bounds, because bounds are relative to the parent and would
    // mean another place inside some other component.
    const std::pair<juce::Component*, Rect> places[] {
        { &parts().knobFor (processor.lfoRate),    { 46, 155, 131, 131 } },
        { &parts().knobFor (processor.balance),    { 300, 155, 131, 131 } },
        { &parts().buttonFor (processor.lfoSync),  { 37, 142, 26, 26 } },
        { &parts().linkA(),                        { 48, 166, 14, 16 } },
        { &parts().displayBackground(),            { 193, 145, 93, 71 } },
        { &parts().lfoDisplay(),                   { 197, 148, 85, 62 } },
        { &parts().knobFor (processor.mix),        { 215, 245, 47, 47 } },
        { &parts().knobFrame(),                    { 40, 320, 253, 112 } },
        { &parts().knobFor (processor.tremolo),    { 55, 331, 66, 66 } },
        { &parts().knobFor (processor.vibrato),    { 133, 331, 66, 66 } },
        { &parts().knobFor (processor.panner),     { 211, 331, 66, 66 } },
        { &parts().knobFor (processor.vantaSpeed), { 300, 338, 47, 47 } },
        { &parts().buttonFor (processor.vanta),    { 355, 328, 79, 74 } },
        { &parts().linkB(),                        { 322, 405, 43, 12 } },
        { &parts().gearsDisplay(),                 { 72, 78, 334, 50 } },
        { &parts().gearsOverlay(),                 { 64, 71, 351, 66 } },
    };

    for (const auto& [component, expected] : places)
    {
        EXPECT_EQ (component->getBounds(), expected) << component->getName();
        EXPECT_EQ (component->getParentComponent(), window) << component->getName();
        EXPECT_TRUE (component->isVisible()) << component->getName();
    }

    // The order of these lists is part of what is tested: the lock messages join the names in this
    // same order, knobs first and then buttons.
    juce::StringArray knobs, buttons;

    for (auto* knob : parts().knobList())
        knobs.add (knob->parameter->getName (50));

    for (auto* button : parts().buttonList())
        buttons.add (button->parameter->getName (50));

    EXPECT_EQ (knobs.joinIntoString ("|"), "LFO Rate|Balance|Mix|Tremolo|Vibrato|Panner|Vanta Speed");
    EXPECT_EQ (buttons.joinIntoString ("|"), "Bypass|LFO Sync|Vanta");

    for (auto* knob : parts().knobList())
    {
        // The lock mark is a sibling of its knob, not a child, so its bounds are in the window's
        // coordinates. The LFO Rate knob at 46, 155 has its mark at 48, 157.
        EXPECT_EQ (knob->lockIndicator.getBounds(), Rect (knob->getX() + 2, knob->getY() + 2, 13, 13)) << knob->getName();
        EXPECT_EQ (knob->lockIndicator.getParentComponent(), window);
        EXPECT_EQ (knob->displayMode, 2);
        // The offset is negative and grows with the knob: 131 pixels of height give -167, and 47
        // give -83.
        EXPECT_EQ (knob->bubbleYOffset, (float) -(knob->getHeight() + 36));
    }
}

TEST_F (PluginWindowTest, CaptionsAndShadowsSitUnderAndBehindTheirControls)
{
    // Eleven captions: the nine plain ones and the two clickable ones, DIRECT and SIDECHAIN, which
    // the lookup finds in a separate list.
    const std::map<juce::String, Rect> expected {
        { "RATE", { 36, 291, 151, 12 } },      { "BALANCE", { 290, 291, 151, 12 } },
        { "DIRECT", { 280, 277, 80, 12 } },    { "SIDECHAIN", { 371, 277, 80, 12 } },
        { "WAVE", { 197, 220, 85, 12 } },      { "SPEED", { 291, 391, 67, 12 } },
        { "MIX", { 206, 298, 67, 12 } },       { "TREMOLO", { 45, 404, 86, 12 } },
        { "VIBRATO", { 123, 404, 86, 12 } },   { "PANNER", { 201, 404, 86, 12 } },
        { "VANTA", { 335, 407, 119, 12 } },
    };

    for (const auto& [text, bounds] : expected)
    {
        auto* caption = captionWithText (text);
        ASSERT_NE (caption, nullptr) << text;
        EXPECT_EQ (caption->getBounds(), bounds) << text;
    }

    EXPECT_EQ (parts().directCaption(), captionWithText ("DIRECT"));
    EXPECT_EQ (parts().sidechainCaption(), captionWithText ("SIDECHAIN"));

    for (auto* caption : parts().captions())
    {
        // Both flags start as true, so a false can only have come from the call. A plain caption
        // must let clicks through to whatever lies under it.
        bool interceptsSelf = true, interceptsChildren = true;
        caption->getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
        EXPECT_FALSE (interceptsSelf) << caption->getText();
    }

    // An assertion and not an expectation, because the loop below indexes the shadows by the same
    // number.
    ASSERT_EQ (parts().shadows().size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        auto* knob = parts().knobList()[i];
        auto* shadow = parts().shadows()[i];
        EXPECT_EQ (shadow->getBounds(), knob->getBounds());
        // The child index is the stacking order. A shadow exactly one below its knob is painted
        // just before it, with no other component between the two.
        EXPECT_EQ (window->getIndexOfChildComponent (shadow) + 1, window->getIndexOfChildComponent (knob)) << knob->getName();
    }
}

TEST_F (PluginWindowTest, RebuildingThePanelLeavesOneSetOfEverything)
{
    // The count after the first build is the reference: a component left behind by a rebuild, even
    // one missing from the lists below, makes the final count larger.
    const auto children = window->getNumChildComponents();

    window->buildTopBar();
    window->buildPanel();
    // A second round shows that a rebuild also cleans up after a rebuild, not just after the first
    // build.
    window->buildTopBar();
    window->buildPanel();

    EXPECT_EQ (parts().shadows().size(), 7);
    EXPECT_EQ (parts().captions().size(), 9);
    EXPECT_EQ (parts().clickableCaptions().size(), 2);
    EXPECT_EQ (parts().knobList().size(), 7);
    ASSERT_EQ (parts().buttonList().size(), 3);
    // The button list must start with Bypass again after the rebuilds, since the joined lock text
    // depends on the order of the list.
    EXPECT_EQ (parts().buttonList().getFirst(), &parts().bypassButton());
    EXPECT_EQ (window->getNumChildComponents(), children);
}

TEST_F (PluginWindowTest, BalanceTintsDirectAndSidechain)
{
    struct Case { float balance; juce::uint32 direct; juce::uint32 sidechain; };

    // Each caption goes from grey d2d2d2 to orange dd7e4d over its own half of the range, and
    // stays grey in the other half. At 0.25 DIRECT is halfway: red 210 to 221 gives 215 (d7),
    // green 210 to 126 gives 168 (a8), blue 210 to 77 gives 143 (8f). At 0.999 SIDECHAIN is just
    // short of the full orange, so its red is dc and its blue 4e.
    const Case cases[] {
        { 0.5f,   0xffd2d2d2, 0xffd2d2d2 },
        { 0.0f,   0xffdd7e4d, 0xffd2d2d2 },
        { 1.0f,   0xffd2d2d2, 0xffdd7e4d },
        { 0.25f,  0xffd7a88f, 0xffd2d2d2 },
        { 0.999f, 0xffd2d2d2, 0xffdc7e4e },
    };

    for (const auto& c : cases)
    {
        processor.balance->setValueNotifyingHost (c.balance);
        // Called directly so that the colours can be read at once, without waiting for the resync
        // timer.
        window->updateBalanceLabelColours();

        EXPECT_EQ (parts().directCaption()->findColour (juce::Label::textColourId).getARGB(), c.direct) << c.balance;
        EXPECT_EQ (parts().sidechainCaption()->findColour (juce::Label::textColourId).getARGB(), c.sidechain) << c.balance;
    }

    // a rebuild for new images tints the new captions the same
    processor.balance->setValueNotifyingHost (0.2f);
    window->updateBalanceLabelColours();
    const auto before = parts().directCaption()->findColour (juce::Label::textColourId);
    window->buildTopBar();
    window->buildPanel();
    // The caption is fetched again because the rebuild replaced the one that the colour was read
    // from. At 0.2 it is 60 percent orange, so a caption left in its plain grey would be noticed.
    EXPECT_EQ (parts().directCaption()->findColour (juce::Label::textColourId), before);
}

TEST_F (PluginWindowTest, CaptionClicksSetBalanceInOneGestureEachTime)
{
    GestureRecorder recorder (*processor.balance);
    const juce::Point<float> at (10.0f, 5.0f);

    auto* direct = parts().directCaption();
    direct->mouseDown (makeMouseEvent (*direct, at, leftButton(), at));
    EXPECT_EQ (processor.balance->getValue(), 0.0f);
    // The second click finds the balance already at 0 and must still make a gesture of its own,
    // which is why three are counted below: two here and one on SIDECHAIN.
    direct->mouseDown (makeMouseEvent (*direct, at, leftButton(), at));

    auto* sidechain = parts().sidechainCaption();
    // The right button is used on purpose: it must set the balance just as the left one does.
    sidechain->mouseDown (makeMouseEvent (*sidechain, at, rightButton(), at));
    EXPECT_EQ (processor.balance->getValue(), 1.0f);

    EXPECT_EQ (recorder.begins, 3);
    EXPECT_EQ (recorder.ends, 3);
    EXPECT_EQ (recorder.changesOutsideGestures, 0);

    // A caption click writes the parameter; the knob is checked after the resync has carried the
    // value over.
    letTheWindowResync();
    EXPECT_EQ (parts().knobFor (processor.balance).getValue(), 1.0);
    EXPECT_EQ (sidechain->findColour (juce::Label::textColourId).getARGB(), 0xffdd7e4du);
}

TEST_F (PluginWindowTest, EveryChangeAPersonMakesOnAKnobComesInsideAGesture)
{
    auto& knob = parts().knobFor (processor.tremolo);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    {
        GestureRecorder recorder (*processor.tremolo);
        // Setting the start value is itself a change outside a gesture, so the recorder is cleared
        // right after it. The resync then moves the knob to 0.5, which leaves the drag room to go
        // up.
        processor.tremolo->setValueNotifyingHost (0.5f);
        recorder.values.clear();
        recorder.changesOutsideGestures = 0;
        letTheWindowResync();

        knob.mouseDown (makeMouseEvent (knob, centre, leftButton(), centre));
        // Eight moves of five pixels upwards, all inside one press. They must give several values
        // but a single begin and a single end.
        for (int dy = 5; dy <= 40; dy += 5)
            knob.mouseDrag (makeMouseEvent (knob, centre.translated (0.0f, (float) -dy), leftButton(), centre, 1, true));
        knob.mouseUp (makeMouseEvent (knob, centre.translated (0.0f, -40.0f), leftButton(), centre, 1, true));

        EXPECT_EQ (recorder.begins, 1) << "drag";
        EXPECT_EQ (recorder.ends, 1) << "drag";
        EXPECT_GT (recorder.values.size(), 1);
        EXPECT_EQ (recorder.changesOutsideGestures, 0);
        EXPECT_GT (processor.tremolo->getValue(), 0.5f);
    }

    {
        // A new recorder in each block starts its counts at zero, so each kind of edit is judged
        // alone.
        GestureRecorder recorder (*processor.tremolo);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.25f;
        // A wheel step has no press or release to frame it, so the knob has to open and close a
        // gesture around its one change.
        knob.mouseWheelMove (makeMouseEvent (knob, centre, {}, centre), wheel);

        EXPECT_EQ (recorder.begins, 1) << "wheel";
        EXPECT_EQ (recorder.ends, 1) << "wheel";
        EXPECT_EQ (recorder.values.size(), 1);
        EXPECT_EQ (recorder.changesOutsideGestures, 0);
    }

    {
        GestureRecorder recorder (*processor.tremolo);
        // A double click puts the parameter back to its default, and that change too must come
        // inside one gesture.
        knob.mouseDoubleClick (makeMouseEvent (knob, centre, leftButton(), centre, 2));

        EXPECT_EQ (recorder.begins, 1) << "double click";
        EXPECT_EQ (recorder.ends, 1) << "double click";
        EXPECT_EQ (recorder.changesOutsideGestures, 0);
        EXPECT_EQ (processor.tremolo->getValue(), processor.tremolo->getDefaultValue());
    }
}

TEST_F (PluginWindowTest, ClosingTheEditorDuringADragEndsItsGesture)
{
    // a host that closes the editor under a held mouse must not be left in a gesture
    struct Case
    {
        const char* what;
        juce::AudioProcessorParameter* parameter;
        // Presses and drags but sends no mouseUp, so the gesture is still open when it returns. It
        // takes the window as an argument because each case opens a new editor.
        std::function<void (PlinthVantaPluginWindow&)> press;
    };

    const Case cases[] {
        { "a knob", processor.tremolo, [this] (PlinthVantaPluginWindow& w)
          {
              auto& knob = partsOf (w).knobFor (processor.tremolo);
              const auto centre = knob.getLocalBounds().getCentre().toFloat();
              knob.mouseDown (makeMouseEvent (knob, centre, leftButton(), centre));
              knob.mouseDrag (makeMouseEvent (knob, centre.translated (0.0f, -20.0f), leftButton(), centre, 1, true));
          } },
        { "the oscillator display", processor.lfoPhase, [] (PlinthVantaPluginWindow& w)
          {
              auto& display = partsOf (w).lfoDisplay();
              const juce::Point<float> down (20.0f, 30.0f);
              display.mouseDown (makeMouseEvent (display, down, leftButton(), down));
              display.mouseDrag (makeMouseEvent (display, { 40.0f, 30.0f }, leftButton(), down, 1, true));
          } },
    };

    for (const auto& c : cases)
    {
        // The new editor is constructed before the assignment destroys the old one, so for a
        // moment two editors share the processor. The recorder is made after that, so it counts
        // this case alone.
        editor = std::make_unique<PlinthVantaEditor> (processor);
        window = editor->getWindow();

        GestureRecorder recorder (*c.parameter);
        c.press (*window);
        ASSERT_EQ (recorder.begins, 1) << c.what;

        // No mouseUp has been sent, so the one end expected below can come only from the
        // destruction of the editor.
        editor = nullptr;
        window = nullptr;
        EXPECT_EQ (recorder.ends, 1) << c.what;
    }

    // The loop leaves the fixture without an editor; this gives it a live one again, with a
    // matching window pointer, for the destructor to close.
    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();
}

TEST_F (PluginWindowTest, AButtonClickIsOneGesture)
{
    auto& button = parts().buttonFor (processor.vanta);
    // Vanta is on at the start, so one click must turn it off and give 0.
    ASSERT_TRUE (button.getToggleState());

    GestureRecorder recorder (*processor.vanta);
    const juce::Point<float> at (30.0f, 30.0f);
    button.mouseDown (makeMouseEvent (button, at, leftButton(), at));
    // The press and the release together make one gesture, not one each.
    button.mouseUp (makeMouseEvent (button, at, leftButton(), at));

    EXPECT_EQ (processor.vanta->getValue(), 0.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.changesOutsideGestures, 0);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    // Wheeling up switches the button on again, in a second gesture.
    button.mouseWheelMove (makeMouseEvent (button, at, {}, at), wheel);
    EXPECT_EQ (processor.vanta->getValue(), 1.0f);
    EXPECT_EQ (recorder.begins, 2);
    EXPECT_EQ (recorder.changesOutsideGestures, 0);
}

TEST_F (PluginWindowTest, TheResyncFollowsTheHostButLeavesAHeldKnobAlone)
{
    auto& knob = parts().knobFor (processor.balance);

    processor.balance->setValueNotifyingHost (0.125f);
    // Waits for the real timer instead of calling it, so this also shows that the timer is
    // running. 0.125 is exact in float, so comparing with == cannot miss it.
    EXPECT_TRUE (pumpUntil ([&] { return (float) knob.getValue() == 0.125f; }))
        << "the timer did not bring the host's value into the knob";
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.125f);
    // At a balance of 0.125 DIRECT is (0.5 - 0.125) * 2 = 0.75 of the way to orange. The resync
    // must recolour the captions as well as move the knob.
    EXPECT_EQ (parts().directCaption()->findColour (juce::Label::textColourId),
               juce::Colour (0xffd2d2d2).interpolatedWith (juce::Colour (0xffdd7e4d), 0.75f));

    // Stands for a held mouse. While it is set, the host's 0.75 must not move the knob under the
    // person's hand.
    knob.mouseIsDown = true;
    processor.balance->setValueNotifyingHost (0.75f);
    letTheWindowResync();
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.125f);

    knob.mouseIsDown = false;
    // After the release the next resync catches up with the value that was held back.
    letTheWindowResync();
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.75f);

    processor.vanta->setValueNotifyingHost (0.0f);
    letTheWindowResync();
    EXPECT_FALSE (parts().buttonFor (processor.vanta).getToggleState());
}

TEST_F (PluginWindowTest, TheSyncSwitchGivesTheRateKnobNineteenStops)
{
    auto& knob = parts().knobFor (processor.lfoRate);
    ASSERT_TRUE (parts().buttonFor (processor.lfoSync).getToggleState());
    // Sync is on at the start. Nineteen stops have eighteen gaps between them, hence an interval
    // of 1/18.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / 18.0);

    processor.lfoSync->setValueNotifyingHost (0.0f);
    letTheWindowResync();
    // Without sync the knob goes back to the parameter's own number of steps.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / processor.lfoRate->getNumSteps());

    processor.lfoSync->setValueNotifyingHost (1.0f);
    letTheWindowResync();
    EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / 18.0);

    juce::Array<double> stops;

    // Steps of 0.001 are far finer than the 1/18 (about 0.056) between stops, so no stop is
    // missed. The knob is set without notification, so the parameter stays as it was.
    for (int i = 0; i <= 1000; ++i)
    {
        knob.setValue (i / 1000.0, juce::dontSendNotification);
        stops.addIfNotAlreadyThere (knob.getValue());
    }

    EXPECT_EQ (stops.size(), 19);
}

TEST_F (PluginWindowTest, TheSyncedRateKnobShowsTheDivisionThatPlays)
{
    auto& knob = parts().knobFor (processor.lfoRate);
    auto* rate = processor.lfoRate;
    ASSERT_TRUE (parts().buttonFor (processor.lfoSync).getToggleState());

    // what the knob shows for a value: its text, its bubble's, its type-in field's, its frame
    struct Shown { juce::String text, bubble, typeIn; int frame; };

    // Sends a value the way a host does, lets the window take it over, then clicks without moving
    // to bring up the value bubble and opens the type-in field. The result holds copies, so a
    // later call does not change an earlier one.
    const auto show = [&] (float value)
    {
        rate->setValueNotifyingHost (value);
        letTheWindowResync();

        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (makeMouseEvent (knob, centre, leftButton(), centre));
        knob.mouseUp (makeMouseEvent (knob, centre, leftButton(), centre));
        knob.openTypeInBubble();

        return Shown { knob.getTextFromValue (knob.getValue()), knob.fadingBubble->getText(),
                       knob.typeInBubble->getEditor().getText(), knob.getCurrentFrame() };
    };

    std::vector<float> values { 0.6f, 1.0f };

    for (int k = 0; k <= 18; ++k)
    {
        const auto division = (float) k / 18.0f;

        // Tries five values around each of the 19 stops: the stop, the nearest float on either
        // side and 0.001 on either side. The neighbours show where a rounding error would make the
        // knob and the sound name different divisions. Values outside 0 to 1 are left out.
        for (auto v : { division - 0.001f, std::nextafter (division, 0.0f), division,
                        std::nextafter (division, 1.0f), division + 0.001f })
            if (v >= 0.0f && v <= 1.0f)
                values.push_back (v);
    }

    for (auto v : values)
    {
        const auto shown = show (v);
        // Read before the frame check below, because that check calls show again and moves the
        // parameter.
        const auto plays = rate->getCurrentValueAsText();

        EXPECT_EQ (shown.text, plays) << v;
        EXPECT_EQ (shown.bubble, plays) << v;
        EXPECT_EQ (shown.typeIn, plays) << v;

        // the frame that the division's own value shows
        EXPECT_EQ (shown.frame, show (rate->getValueForText (plays)).frame) << v << " " << plays;
    }

    // switching sync on from a free rate between two stops shows the one below
    processor.lfoSync->setValueNotifyingHost (0.0f);
    // 0.6 * 18 = 10.8, so the value lies between stops 10 and 11. Rounding to the nearest would
    // give 11, but the expected text is that of stop 10, for the knob and for the parameter alike.
    rate->setValueNotifyingHost (0.6f);
    letTheWindowResync();
    processor.lfoSync->setValueNotifyingHost (1.0f);
    letTheWindowResync();
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "1/8D");
    EXPECT_EQ (rate->getCurrentValueAsText(), "1/8D");

    // The rest makes a picture for a person to look at; no expectation reads it.
    show (0.6f);
    fadeIsOver (*knob.fadingBubble, 0.9f);
    fadeIsOver (*knob.typeInBubble, 0.9f);
    savePicture (window->createComponentSnapshot ({ 20, 100, 200, 200 }, true, 2.0f), "synced-rate-0.6");
}

TEST_F (PluginWindowTest, TheSyncedRateKnobStillDragsAndWheelsThroughNineteenStops)
{
    auto& knob = parts().knobFor (processor.lfoRate);
    auto* rate = processor.lfoRate;
    // Starts at the lowest stop, so that the drag can pass all the others on its way up.
    rate->setValueNotifyingHost (0.0f);
    letTheWindowResync();

    GestureRecorder recorder (*rate);
    const auto bottom = juce::Point<float> (knob.getWidth() * 0.5f, (float) knob.getHeight());

    knob.mouseDown (makeMouseEvent (knob, bottom, leftButton(), bottom));

    // Moves one pixel at a time so that no stop is jumped over, and goes on well past the knob's
    // own height to be sure of reaching the top.
    for (int dy = 1; dy <= 400; ++dy)
    {
        knob.mouseDrag (makeMouseEvent (knob, bottom.translated (0.0f, (float) -dy), leftButton(), bottom, 1, true));
        // every stop that the drag passes plays what the knob shows
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), rate->getCurrentValueAsText()) << dy;
    }

    knob.mouseUp (makeMouseEvent (knob, bottom.translated (0.0f, -400.0f), leftButton(), bottom, 1, true));

    juce::Array<float> stops;

    for (auto v : recorder.values)
        stops.addIfNotAlreadyThere (v);

    // The first stop is missing from the recorded values because the drag starts on it, which
    // makes 18 and not 19.
    EXPECT_EQ (stops.size(), 18) << "the 18 stops above the first";
    EXPECT_EQ (rate->getValue(), 1.0f);

    // a wheel step from a stop lands on a stop
    juce::MouseWheelDetails wheel {};
    // The drag ended at 1.0, so the wheel has to go down to make a change.
    wheel.deltaY = -0.1f;
    knob.mouseWheelMove (makeMouseEvent (knob, bottom, {}, bottom), wheel);
    // On a stop, the value times 18 is a whole number. The check leaves open how many stops one
    // wheel step covers.
    const auto scaled = rate->getValue() * 18.0f;
    EXPECT_LT (rate->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (scaled, std::round (scaled));
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), rate->getCurrentValueAsText());
}

TEST_F (PluginWindowTest, LockMessagesKeepTheProcessorsJoinedList)
{
    window->actionListenerCallback ("LockParameterAll");
    // Twelve names in a fixed order: the seven knobs, the three buttons, then the two parameters
    // of the wave display.
    EXPECT_EQ (processor.lockedParameters.text,
               "LFO Rate|Balance|Mix|Tremolo|Vibrato|Panner|Vanta Speed|Bypass|LFO Sync|Vanta|LFO Wave|LFO Phase");
    EXPECT_EQ (processor.lockedParameters.names.size(), 12);

    for (auto* knob : parts().knobList())
        EXPECT_TRUE (knob->lockIndicator.isVisible()) << knob->getName();

    EXPECT_TRUE (parts().lfoDisplay().getLockIndicator().isVisible());

    window->actionListenerCallback ("midiLearning");
    window->actionListenerCallback ("lockparameterall");
    EXPECT_EQ (processor.lockedParameters.names.size(), 12);

    // Unlocks the control alone. The stored list follows when the update message makes the window
    // collect the names again, and then Mix is gone while the order of the others is kept.
    parts().knobFor (processor.mix).setLocked (false);
    window->actionListenerCallback ("LockParameterUpdate");
    EXPECT_EQ (processor.lockedParameters.text,
               "LFO Rate|Balance|Tremolo|Vibrato|Panner|Vanta Speed|Bypass|LFO Sync|Vanta|LFO Wave|LFO Phase");

    // Bypass cannot be unlocked: the stored list always names it
    window->actionListenerCallback ("unLockParameterAll");
    EXPECT_EQ (processor.lockedParameters.text, "Bypass");
    EXPECT_EQ (processor.lockedParameters.names, juce::StringArray ("Bypass"));

    // Bypass stays in the stored text, yet its button shows no lock mark, like the other buttons.
    for (auto* button : parts().buttonList())
        EXPECT_FALSE (button->lockIndicator.isVisible());

    EXPECT_FALSE (parts().lfoDisplay().isLocked());
}

TEST_F (PluginWindowTest, TheWaveDisplayLocksAsAKnobDoes)
{
    auto& display = parts().lfoDisplay();
    // Copies the text while holding the processor's callback lock, so the read cannot overlap a
    // change made under that lock.
    const auto lockText = [this] { const juce::ScopedLock lock (processor.getCallbackLock()); return processor.lockedParameters.text; };
    const juce::String all ("LFO Rate|Balance|Mix|Tremolo|Vibrato|Panner|Vanta Speed|Bypass|LFO Sync|Vanta|LFO Wave|LFO Phase");

    // every lock item, the display's and the knobs': the display's lock is stored with the
    // others, as each message arrives
    struct Case { const char* what; std::function<void()> act; juce::String stored; bool displayLocked; };
    // The rows run in order on the same window, and locking alternates with unlocking, so each one
    // has to change what the last one stored. Locking the display adds both of its parameters, the
    // wave and the phase.
    const Case cases[] {
        { "the display's Lock", [&] { display.handleLockMenuResult (5); }, "Bypass|LFO Wave|LFO Phase", true },
        { "the display's Unlock", [&] { display.handleLockMenuResult (6); }, "Bypass", false },
        { "the display's Lock All", [&] { display.handleLockMenuResult (7); }, all, true },
        { "the display's Unlock All", [&] { display.handleLockMenuResult (8); }, "Bypass", false },
        { "a knob's Lock All", [&] { parts().knobFor (processor.mix).handleMenuResult (3); }, all, true },
        { "a knob's Unlock All", [&] { parts().knobFor (processor.mix).handleMenuResult (4); }, "Bypass", false },
    };

    for (const auto& c : cases)
    {
        c.act();
        // The menu result takes effect through messages, so the stored text is waited for and not
        // read straight away.
        EXPECT_TRUE (pumpUntil ([&] { return lockText() == c.stored; })) << c.what << ": " << lockText();
        EXPECT_EQ (display.isLocked(), c.displayLocked) << c.what;
        EXPECT_EQ (display.getLockIndicator().isVisible(), c.displayLocked) << c.what;
    }

    // locked, the display keeps its shape and phase through a preset load, as a locked knob
    // keeps its value, and the randomizer leaves the shape
    display.handleLockMenuResult (5);
    ASSERT_TRUE (pumpUntil ([&] { return lockText() == "Bypass|LFO Wave|LFO Phase"; }));
    savePicture (window->createComponentSnapshot ({ 20, 130, 280, 110 }, true, 2.0f), "wave-display-locked");
    // The preset is saved with shape 4 and phase 0.25, and the live values are then moved to shape
    // 7 and phase 0.5. A load that ignored the lock would bring back 4 and 0.25.
    processor.lfoWave->setValueNotifyingHost (processor.lfoWave->convertTo0to1 (4.0f));
    processor.lfoPhase->setValueNotifyingHost (0.25f);

    const auto preset = juce::File::createTempFile (".brp");
    // An empty string means that the preset was saved.
    ASSERT_EQ (processor.savePresetFile (preset), juce::String());
    processor.lfoWave->setValueNotifyingHost (processor.lfoWave->convertTo0to1 (7.0f));
    processor.lfoPhase->setValueNotifyingHost (0.5f);
    processor.loadPresetFile (preset);
    preset.deleteFile();
    EXPECT_EQ (processor.lfoWave->getIndex(), 7);
    EXPECT_EQ (processor.lfoPhase->getValue(), 0.5f);

    // One random pick could land on shape 7 by chance; twenty in a row make that very unlikely to
    // hide a change.
    for (int i = 0; i < 20; ++i)
        window->randomizeParameters();

    EXPECT_EQ (processor.lfoWave->getIndex(), 7);
}

TEST_F (PluginWindowTest, TheWaveDisplaysLockIsRestoredWithTheSessionAndOldSessionsLoadAsBefore)
{
    parts().lfoDisplay().handleLockMenuResult (5);
    ASSERT_TRUE (pumpUntil ([&] { return processor.lockedParameters.names.contains ("LFO Wave"); }));

    juce::MemoryBlock session;
    processor.getStateInformation (session);

    // the session just saved, and lock lists as sessions saved before held them: those never
    // named the display's parameters, and leave it unlocked as they did
    struct Case { juce::String lockText; bool displayLocked; bool rateLocked; };
    // An empty text keeps the lock list that the session was saved with. The other two replace it
    // with lists that do not name the display's parameters, so the display must open unlocked.
    const Case cases[] {
        { {}, true, false },
        { "LFO Rate|Bypass", false, true },
        { "Bypass", false, false },
    };

    for (const auto& c : cases)
    {
        // Decoded again for each case, so a lock list set for one case is not carried into the
        // next.
        auto state = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
        ASSERT_NE (state, nullptr);

        if (c.lockText.isNotEmpty())
            state->setAttribute ("ParameterLock", c.lockText);

        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*state, data);

        PlinthVantaProcessor restored;
        restored.setStateInformation (data.getData(), (int) data.getSize());

        // Opened after the state has been restored, since this checks how a new window shows the
        // locks that the processor already holds.
        PlinthVantaEditor reopened (restored);
        auto* reopenedWindow = reopened.getWindow();
        auto& display = partsOf (*reopenedWindow).lfoDisplay();
        // The marks are put on by a timer some time after opening. Once it no longer runs, they
        // can be checked, including those that must be absent.
        EXPECT_TRUE (pumpUntil ([&] { return ! reopenedWindow->isTimerRunning (PlinthVantaPluginWindow::lockMarkTimer); }));

        EXPECT_EQ (display.isLocked(), c.displayLocked) << c.lockText;
        EXPECT_EQ (display.getLockIndicator().isVisible(), c.displayLocked) << c.lockText;

        for (auto* knob : partsOf (*reopenedWindow).knobList())
        {
            // The knob is found by its parameter in the restored processor; the fixture's own
            // processor has different parameter objects.
            if (knob->parameter == restored.lfoRate)
            {
                EXPECT_EQ (knob->locked, c.rateLocked) << c.lockText;
            }
        }
    }
}

TEST_F (PluginWindowTest, ARestoredLockListMarksItsControlsOneSecondAfterOpening)
{
    // The list is written while no editor is open, as a restored session would leave it, both as
    // names and as joined text.
    editor = nullptr;
    processor.lockedParameters.names = { "Mix", "Vanta" };
    processor.lockedParameters.text = "Mix|Vanta";

    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();

    // Just after opening, the lock is in the processor's list but not yet on the knob; the timer
    // brings it there.
    EXPECT_FALSE (parts().knobFor (processor.mix).locked);
    EXPECT_TRUE (pumpUntil ([&] { return parts().knobFor (processor.mix).locked; }));

    EXPECT_TRUE (parts().knobFor (processor.mix).locked);
    EXPECT_TRUE (parts().knobFor (processor.mix).lockIndicator.isVisible());
    EXPECT_TRUE (parts().buttonFor (processor.vanta).locked);
    // Controls that the list does not name must stay unlocked.
    EXPECT_FALSE (parts().knobFor (processor.balance).locked);
    EXPECT_FALSE (parts().buttonFor (processor.lfoSync).locked);
}

TEST_F (PluginWindowTest, AClickOnTheGearsTogglesTheClickSamples)
{
    // Hands the press to the window itself, in the window's coordinates, so the window has to
    // decide whether the point lies on the gears.
    const auto click = [this] (int x, int y)
    {
        const juce::Point<float> at ((float) x, (float) y);
        window->mouseDown (makeMouseEvent (*window, at, leftButton(), at));
    };

    ASSERT_FALSE (processor.clickSamplesEnabled.load());

    click (64, 71);
    EXPECT_TRUE (processor.clickSamplesEnabled.load()) << "top-left corner";
    // The area is the overlay's place with both far edges included: 64 + 351 = 415 and 71 + 66 =
    // 137 still count, which a plain rectangle test would leave out.
    click (415, 137);
    EXPECT_FALSE (processor.clickSamplesEnabled.load()) << "bottom-right corner";
    click (240, 100);
    EXPECT_TRUE (processor.clickSamplesEnabled.load());

    // One pixel beyond each of the four sides. The samples are on at this point, so a click that
    // wrongly counted would switch them off.
    for (const auto& outside : { juce::Point<int> (63, 100), juce::Point<int> (416, 100), juce::Point<int> (240, 70), juce::Point<int> (240, 138) })
    {
        click (outside.x, outside.y);
        EXPECT_TRUE (processor.clickSamplesEnabled.load()) << outside.toString();
    }
}

TEST_F (PluginWindowTest, TheGearsFollowTheDisplayOscillatorWhileAnimated)
{
    // The gears map the phase from -1..1 to 0..1 as (phase + 1) / 2: -1 gives 0, and 0.5 gives
    // 0.75. Both results are exact, so == is enough. The wait leaves the update to the window's
    // own timer.
    processor.displayPhase.store (-1.0);
    EXPECT_TRUE (pumpUntil ([&] { return parts().gearsDisplay().getValue() == 0.0; }));

    processor.displayPhase.store (0.5);
    EXPECT_TRUE (pumpUntil ([&] { return parts().gearsDisplay().getValue() == 0.75; }));
}

TEST_F (PluginWindowTest, WithoutAnimationTheGearsStandStillInTheMiddle)
{
    // The animation is switched off while no editor is open, so that the new window is built
    // without it.
    editor = nullptr;
    processor.animation.store (false);
    // Following this phase would give 0.9, so the 0.5 expected below shows that it is ignored,
    // even after a resync.
    processor.displayPhase.store (0.8);
    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();

    EXPECT_FALSE (window->isTimerRunning (PlinthVantaPluginWindow::gearsTimer)) << "the gears' timer runs without animation";
    letTheWindowResync();
    EXPECT_DOUBLE_EQ (parts().gearsDisplay().getValue(), 0.5);
}

TEST_F (PluginWindowTest, LfoDisplayEditsWritePhaseAndWaveInGestures)
{
    GestureRecorder phase (*processor.lfoPhase);
    GestureRecorder wave (*processor.lfoWave);

    auto& display = parts().lfoDisplay();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.25f;
    display.mouseWheelMove (makeMouseEvent (display, { 40, 30 }, {}, { 40, 30 }), wheel);
    // Two wheel steps close together must end up in one gesture: the wave has moved to index 2,
    // but just one begin is recorded for it.
    display.mouseWheelMove (makeMouseEvent (display, { 40, 30 }, {}, { 40, 30 }), wheel);
    // Delivers the display's waiting messages at once, so the parameters can be checked without
    // pumping.
    display.dispatchPendingMessages();

    EXPECT_EQ (processor.lfoWave->getIndex(), 2);
    EXPECT_EQ (wave.begins, 1);
    EXPECT_EQ (wave.ends, 1);
    EXPECT_EQ (phase.begins, 1);
    EXPECT_EQ (wave.changesOutsideGestures + phase.changesOutsideGestures, 0);

    // the resync leaves the display alone while the edit is fresh, then agrees with it
    letTheWindowResync();
    EXPECT_EQ (display.getShape(), 2);
    // While the guard holds, the resync does not touch the display. After it has run out the
    // resync writes the parameter's value, which must be the same shape, so the display does not
    // jump back.
    ASSERT_TRUE (pumpUntil ([&] { return ! display.isEditGuarded(); }));
    letTheWindowResync();
    EXPECT_EQ (display.getShape(), 2);
    EXPECT_EQ (display.phaseParameter, processor.lfoPhase);
}

TEST_F (PluginWindowTest, ARerenderShowsTheOverlayAndRebuildsOnce)
{
    // Everything is locked first, so that the end of the test can show that the rebuilt controls
    // get their locks back.
    window->actionListenerCallback ("LockParameterAll");
    window->refreshImages();
    // The overlay must be up as soon as refreshImages returns, before messages are pumped.
    EXPECT_TRUE (parts().loadingOverlay().isVisible());

    EXPECT_TRUE (pumpUntil ([&] { return ! parts().loadingOverlay().isVisible(); }, 60000)) << "waited 60 s for the re-render";
    // The same counts as after a single build: the panel that the re-render makes must replace the
    // old one, not add to it.
    EXPECT_EQ (parts().captions().size(), 9);
    EXPECT_EQ (parts().shadows().size(), 7);
    EXPECT_TRUE (parts().knobFor (processor.mix).locked);
    EXPECT_TRUE (parts().lfoDisplay().isLocked());
    EXPECT_EQ (processor.lockedParameters.names.size(), 12);
}

// Does without the fixture because the processor, too, has to be destroyed while a re-render may
// still be under way.
TEST (PluginWindowLifetimeTest, ClosingTheEditorDuringARerenderNeitherCrashesNorHangs)
{
    ScopedDataHome home;

    for (int run = 0; run < 3; ++run)
    {
        // A new processor in each round, so that each round also goes through the destruction of
        // the last one.
        auto processor = std::make_unique<PlinthVantaProcessor>();
        processor->editorPreferences.brightness = 0.3f;
        auto editor = std::make_unique<PlinthVantaEditor> (*processor);
        editor->getWindow()->refreshImages();

        // closed at different points of the re-render
        if (run > 0)
            pumpMessages (20 * run);

        // The editor goes first because it refers to the processor.
        editor = nullptr;
        // the last processor waits for the store's thread: it must not need the message thread
        processor = nullptr;
        // Messages posted during the shutdown may arrive after their sender is gone. Delivering
        // them here makes a stale one fail in this round and not in some later test.
        ASSERT_TRUE (deliverPostedMessages()) << "what the ends posted was not delivered";
    }

    SUCCEED();
}

TEST_F (PluginWindowTest, TheControlsTakeTheLeftHandedMouseFromTheProcessor)
{
    // Shows the default first, so that the change further down can be put down to the preference.
    for (auto* knob : parts().knobList())
        EXPECT_FALSE (knob->leftHanded);

    editor = nullptr;
    // Set between closing and opening, because the test checks the value that controls take over
    // when they are built.
    processor.editorPreferences.leftHandedMouse = true;
    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();

    for (auto* knob : parts().knobList())
        EXPECT_TRUE (knob->leftHanded) << knob->getName();

    for (auto* button : parts().buttonList())
        EXPECT_TRUE (button->leftHanded);
}

TEST_F (PluginWindowTest, TheGpuRendererIsOffUnlessTheMakerSettingTurnsItOn)
{
    // The fixture writes no maker setting, so this is the default.
    EXPECT_FALSE (window->isGpuRendering());
}

TEST_F (PluginWindowTest, SnapshotsForAPersonToLookAt)
{
    processor.balance->setValueNotifyingHost (0.25f);
    letTheWindowResync();

    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getWidth(), 480);
    EXPECT_EQ (picture.getHeight(), 460);
    savePicture (picture, "window-100");

    // 960 by 920 is a scale of 2. The picture is taken of the editor because the scaling lies in
    // the window's transform, while the window's own bounds stay 480 by 460.
    editor->setSize (960, 920);
    savePicture (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "editor-200");
}
} // namespace

namespace
{
TEST (PluginWindowGpuTest, TheMakerSettingRendersTheWindowThroughOpenGl)
{
    // OpenGL needs a window on a real display, so without one the test is skipped and not failed.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display";

    ScopedDataHome home;

    {
        // The setting must be on disk before the processor is constructed, which is when the
        // preference is read; the assertion below checks that it got there.
        GlobalSettings settings;
        settings.reloadMakerSettings();
        settings.setMakerInt ("BM-AccelerateGUI", 1);
        settings.saveMakerSettings();
    }

    PlinthVantaProcessor processor;
    ASSERT_TRUE (processor.editorPreferences.accelerateGui);
    PlinthVantaEditor editor (processor);
    auto* window = editor.getWindow();
    EXPECT_TRUE (window->isGpuRendering());

    // The context's render thread runs once the context is attached (when the window
    // shows: to the window, or to the editor around it when it is switched on later) and
    // has run a job handed to it.
    const auto attachedContext = [window]
    {
        // Looks at the top-level component first and then at the window, since the context may be
        // attached to either. Null means that neither has one.
        auto* context = juce::OpenGLContext::getContextAttachedTo (*window->getTopLevelComponent());
        return context != nullptr ? context : juce::OpenGLContext::getContextAttachedTo (*window);
    };

    // Returns true once a job has really run on the context's thread, and false when either wait
    // runs out.
    const auto renderThreadRuns = [&]
    {
        juce::OpenGLContext* context = nullptr;

        if (! pumpUntil ([&] { return (context = attachedContext()) != nullptr; }))
            return false;

        // Shared with the job because the job may still run after this function has given up and
        // returned; a local flag would be gone by then.
        const auto ran = std::make_shared<std::atomic<bool>> (false);
        // The false asks not to wait for the job. Blocking here would stop the message thread,
        // which has to go on pumping while the render thread starts.
        context->executeOnGLThread ([ran] (juce::OpenGLContext&) { ran->store (true); }, false);
        return pumpUntil ([ran] { return ran->load(); });
    };

    // The window needs a native peer and must be visible before its context can start rendering.
    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_TRUE (renderThreadRuns()) << "waited 30 s for the window's render thread";

    window->setGpuRendering (false);
    EXPECT_FALSE (window->isGpuRendering());
    // Switching off must detach the context at once, from the window and from the editor around
    // it.
    EXPECT_EQ (attachedContext(), nullptr);
    // Whatever switching off has posted is delivered before switching on again, so that it cannot
    // disturb the new context.
    ASSERT_TRUE (deliverPostedMessages());

    window->setGpuRendering (true);
    EXPECT_TRUE (window->isGpuRendering());
    EXPECT_TRUE (renderThreadRuns()) << "waited 30 s for the window's render thread after switching back";

    // Takes the native window away while the editor and the processor are both still whole; they
    // are destroyed after this, the editor first.
    editor.removeFromDesktop();
}
} // namespace
