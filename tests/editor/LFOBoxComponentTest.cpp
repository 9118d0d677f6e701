/*
 * Drives an LFO display box on its own, without an editor around it, through hand-made mouse
 * events, menu results and display states, and checks what it draws, writes and announces. The
 * fixture owns a box and two recorders for its outgoing traffic: change messages for shape choices
 * and action strings for the lock menu. Both arrive through the message loop, so a test has to
 * deliver them before it counts. An edit also starts a guard against the window's resync, which
 * loops over several edits let run out between cases.
 */
#include "plugin/editor/LFOBoxComponent.h"
#include "plugin/PlinthVantaProcessor.h"

#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// setDisplayState takes the phase as a fraction of a cycle and getPhase answers in radians, so
// expectations are scaled by this: 0.5 becomes about 3.14.
constexpr float twoPi = 6.2831855f;

// JUCE merges change messages that are still undelivered into one callback, so the count is of
// deliveries, not of sends.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct ActionRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

class LFOBoxTest : public testing::Test
{
protected:
    LFOBoxTest()
    {
        box.setBounds (0, 0, 85, 62);
        box.addChangeListener (&changes);
        box.addActionListener (&actions);
    }

    ~LFOBoxTest() override
    {
        EXPECT_TRUE (closeMenusAndWait()) << "the menus did not close";
        // The box is declared before its listeners and so destroyed after them; without these
        // removals it would still hold pointers to listeners that are gone.
        box.removeChangeListener (&changes);
        box.removeActionListener (&actions);
    }

    int pendingChanges()
    {
        // Delivers a posted change at once instead of waiting for the message loop. The result is
        // a running total, so callers take it before and after an action and compare the two.
        box.dispatchPendingMessages();
        return changes.count;
    }

    void waitForEditGuard()
    {
        EXPECT_TRUE (pumpUntil ([this] { return ! box.isEditGuarded(); })) << "the edit guard did not end";
    }

    void drag (float fromX, float toX)
    {
        // The press point is passed with all three events, because a drag is measured from where
        // the button went down. The height stays at 30, so the horizontal distance alone counts.
        const juce::Point<float> down (fromX, 30.0f);
        box.mouseDown (makeMouseEvent (box, down, leftButton(), down));
        box.mouseDrag (makeMouseEvent (box, { toX, 30.0f }, leftButton(), down, 1, true));
        box.mouseUp (makeMouseEvent (box, { toX, 30.0f }, leftButton(), down, 1, true));
    }

    LFOBoxComponent box;
    ChangeCounter changes;
    ActionRecorder actions;
};

// One cycle fills 2205 samples, which at 20 Hz makes 44100 samples a second. A quarter of it is
// 551.25 samples, so index 551 is the nearest to the sine's peak and 1654 the nearest to its
// trough.
TEST_F (LFOBoxTest, RendersOneTwentyHertzCycleFromThePhase)
{
    struct Case { int shape; float phase01; int index; float expected; };

    const Case cases[] {
        { 0, 0.0f,  0,    0.0f },
        { 0, 0.0f,  551,  1.0f },    // a quarter of 2205 samples
        { 0, 0.0f,  1654, -1.0f },
        { 0, 0.25f, 0,    1.0f },
        { 2, 0.0f,  0,    -1.0f },   // ramp up starts at its bottom
        { 3, 0.0f,  0,    1.0f },    // ramp down at its top
        { 4, 0.0f,  100,  1.0f },    // square: first half up, second half down
        { 4, 0.0f,  1200, -1.0f },
    };

    for (const auto& c : cases)
    {
        // No message loop runs between this call and the copy, so the new shape has to be in the
        // buffer as soon as the state is set.
        box.setDisplayState (c.shape, c.phase01, true);
        const auto buffer = box.copyShapeBuffer();

        ASSERT_EQ (buffer.getNumChannels(), 1);
        ASSERT_EQ (buffer.getNumSamples(), 2205);
        // The tolerance covers the rounding to whole samples: at its steepest the sine moves by 2
        // pi / 2205, about 0.003, from one sample to the next.
        EXPECT_NEAR (buffer.getSample (0, c.index), c.expected, 0.01f) << "shape " << c.shape << " phase " << c.phase01 << " sample " << c.index;
    }
}

TEST_F (LFOBoxTest, SampleAndHoldShowsThreeFixedSteps)
{
    // The half-cycle phase is there to show that it does not shift this shape: the steps still
    // change at 735 and 1470, the thirds of 2205.
    box.setDisplayState (9, 0.5f, true);
    const auto buffer = box.copyShapeBuffer();

    ASSERT_EQ (buffer.getNumSamples(), 2205);

    for (int i = 0; i < 2205; ++i)
    {
        const auto expected = i < 735 ? 0.75f : (i < 1470 ? -0.5f : 0.29f);
        ASSERT_EQ (buffer.getSample (0, i), expected) << i;
    }
}

TEST_F (LFOBoxTest, WheelStepsTheShapeWithoutWrappingAndAlwaysTellsTheWindow)
{
    struct Case { int from; float deltaY; int expected; };

    // A negative delta goes to the next shape, and a positive or zero one to the previous. Shapes
    // 9 and 0 are the ends, where the shape stays but the change message is still expected.
    const Case cases[] {
        { 3, -0.2f, 4 }, { 3, 0.2f, 2 }, { 3, 0.0f, 2 },
        { 9, -0.2f, 9 }, { 0, 0.2f, 0 },
    };

    for (const auto& c : cases)
    {
        // The previous case's wheel move left the guard up; unless it ends first, the check for a
        // guard below would pass without this wheel move having started one.
        waitForEditGuard();
        box.setDisplayState (c.from, 0.0f, true);
        ASSERT_EQ (box.getShape(), c.from);

        // Delivers whatever the setup posted, so that the one further message expected below is
        // the wheel's.
        const auto before = pendingChanges();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        box.mouseWheelMove (makeMouseEvent (box, { 40, 30 }, {}, { 40, 30 }), wheel);

        EXPECT_EQ (box.getShape(), c.expected) << c.from << " " << c.deltaY;
        EXPECT_EQ (pendingChanges(), before + 1);
        EXPECT_TRUE (box.isEditGuarded());
    }
}

TEST_F (LFOBoxTest, EditGuardIgnoresTheWindowsResyncForTwoHundredMilliseconds)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.2f;
    // A new box starts at shape 0, so one step forward gives 1. The resync that follows carries
    // the old shape 0 and must not undo the edit.
    box.mouseWheelMove (makeMouseEvent (box, { 40, 30 }, {}, { 40, 30 }), wheel);
    ASSERT_EQ (box.getShape(), 1);

    box.setDisplayState (0, 0.5f, false);
    EXPECT_EQ (box.getShape(), 1);
    EXPECT_EQ (box.getPhase(), 0.0f);

    waitForEditGuard();
    ASSERT_FALSE (box.isEditGuarded());

    box.setDisplayState (0, 0.5f, false);
    EXPECT_EQ (box.getShape(), 0);
    EXPECT_FLOAT_EQ (box.getPhase(), 0.5f * twoPi);
}

TEST_F (LFOBoxTest, DragWritesThePhaseInsideOneGesture)
{
    PlinthVantaProcessor processor;
    box.phaseParameter = processor.lfoPhase;

    struct Case { float startPhase01; float dx; float expectedPhase; };

    // A whole cycle is 100 pixels of travel, whatever the box's width of 85, and the travel is
    // added to the starting phase: half a cycle less 25 pixels gives a quarter. The sum is held
    // between 0 and a full cycle, so 300 pixels end like 100, and -10 stays at 0 instead of coming
    // round from the top.
    const Case cases[] {
        { 0.0f, 25.0f,  twoPi * 0.25f },
        { 0.0f, 50.0f,  twoPi * 0.5f },
        { 0.0f, 100.0f, 0.0f },          // the right end lands on 0, not on 2 pi
        { 0.0f, 300.0f, 0.0f },
        { 0.0f, -10.0f, 0.0f },
        { 0.5f, -25.0f, twoPi * 0.25f },
    };

    for (const auto& c : cases)
    {
        waitForEditGuard();
        box.setDisplayState (0, c.startPhase01, true);

        // Attached after the starting state is set, so that it records the drag alone.
        GestureRecorder recorder (*processor.lfoPhase);
        drag (40.0f, 40.0f + c.dx);

        EXPECT_NEAR (box.getPhase(), c.expectedPhase, 1.0e-5f) << c.dx;
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_EQ (recorder.ends, 1);
        EXPECT_EQ (recorder.changesOutsideGestures, 0);
        // The gesture holds a single drag event, so one value is written; the release at the same
        // place adds none.
        ASSERT_EQ (recorder.values.size(), 1);
        EXPECT_NEAR (processor.lfoPhase->getValue(), c.expectedPhase / twoPi, 1.0e-6f);
        EXPECT_EQ (countItems (box.getShapeMenu()), 0) << "a drag opened the shape menu";
    }
}

TEST_F (LFOBoxTest, ADragWithTheRightButtonWritesNothing)
{
    PlinthVantaProcessor processor;
    box.phaseParameter = processor.lfoPhase;
    GestureRecorder recorder (*processor.lfoPhase);

    const juce::Point<float> down (40.0f, 30.0f);
    box.mouseDown (makeMouseEvent (box, down, rightButton(), down));
    // With the left button these 30 pixels would move the phase by 0.3 of a cycle.
    box.mouseDrag (makeMouseEvent (box, { 70.0f, 30.0f }, rightButton(), down, 1, true));
    box.mouseUp (makeMouseEvent (box, { 70.0f, 30.0f }, rightButton(), down, 1, true));

    EXPECT_EQ (box.getPhase(), 0.0f);
    EXPECT_TRUE (recorder.values.isEmpty());
    EXPECT_EQ (recorder.begins, 0);
}

TEST_F (LFOBoxTest, APlainClickOpensTheShapeMenuTickedAtTheShape)
{
    box.setDisplayState (4, 0.0f, true);

    const juce::Point<float> at (40.0f, 30.0f);
    box.mouseDown (makeMouseEvent (box, at, leftButton(), at));
    box.mouseUp (makeMouseEvent (box, at, leftButton(), at));

    juce::StringArray texts;
    juce::Array<int> ids;
    int separators = 0;

    for (juce::PopupMenu::MenuItemIterator it (box.getShapeMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            ++separators;
            continue;
        }

        texts.add (item.text);
        ids.add (item.itemID);
        // Item ids are the shape's number plus one, since JUCE keeps 0 for a menu closed without a
        // choice. Shape 4 is therefore ticked at id 5, Square, which the menu lists third: the
        // order on screen is not the order of the ids.
        EXPECT_EQ (item.isTicked, item.itemID == 5) << item.text;
    }

    EXPECT_EQ (texts.joinIntoString ("|"), "Sine|Triangle|Square|Saw Up|Saw Down|Sine Up|Sine Down|Exp Up|Exp Down|S&H");
    EXPECT_EQ (ids, (juce::Array<int> { 1, 2, 5, 3, 4, 6, 7, 8, 9, 10 }));
    EXPECT_EQ (separators, 4);
}

TEST (LFOBoxClickTest, OnlyAPressWithoutMovementOpensTheShapeMenu)
{
    // dragged: what the framework reports at the release; it also says so for a press held
    // longer than 300 ms that never moved
    struct Case
    {
        const char* what;
        juce::Array<float> dragTo;
        float releaseX;
        bool dragged;
        bool opensMenu;
    };

    // Neither the framework's flag nor the release point can decide alone. The slow click has the
    // flag set and yet opens the menu, while the tremor that comes back has it clear at the
    // release, ends on the press point, and must not. What counts is whether a drag event was seen
    // away from the press.
    const Case cases[] {
        { "a quick click", {}, 40.0f, false, true },
        { "a slow click", {}, 40.0f, true, true },
        { "a drag", { 70.0f }, 70.0f, true, false },
        { "a drag back to the press point", { 70.0f, 40.0f }, 40.0f, true, false },
        { "a tremor of two pixels and back", { 42.0f, 40.0f }, 40.0f, false, false },
        { "a tremor of two pixels", { 42.0f }, 42.0f, false, false },
    };

    for (const auto& c : cases)
    {
        // A new box starts with an empty shape menu, so the item count below speaks for this case
        // alone.
        LFOBoxComponent box;
        box.setBounds (0, 0, 85, 62);

        const juce::Point<float> down (40.0f, 30.0f);
        box.mouseDown (makeMouseEvent (box, down, leftButton(), down));

        for (auto x : c.dragTo)
            box.mouseDrag (makeMouseEvent (box, { x, 30.0f }, leftButton(), down, 1, c.dragged || x != 40.0f));

        box.mouseUp (makeMouseEvent (box, { c.releaseX, 30.0f }, leftButton(), down, 1, c.dragged));

        EXPECT_EQ (countItems (box.getShapeMenu()) > 0, c.opensMenu) << c.what;
        // The menu is closed while the box that opened it still exists, as the box ends with this
        // pass of the loop.
        EXPECT_TRUE (closeMenusAndWait()) << c.what;
    }
}

TEST_F (LFOBoxTest, ARightClickOpensTheLockMenuAndNeverTheShapeMenu)
{
    const juce::Point<float> at (40.0f, 30.0f);
    box.mouseDown (makeMouseEvent (box, at, rightButton(), at));
    box.mouseUp (makeMouseEvent (box, at, rightButton(), at));

    EXPECT_EQ (countItems (box.getShapeMenu()), 0);

    juce::PopupMenu::MenuItemIterator it (box.getLockMenu());
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Parameter Lock");
    ASSERT_NE (it.getItem().subMenu, nullptr);

    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        if (! sub.getItem().isSeparator)
            texts.add (sub.getItem().text + "=" + juce::String (sub.getItem().itemID));

    // Id 6 is absent because it belongs to Unlock, which takes the place of Lock while the box is
    // locked.
    EXPECT_EQ (texts.joinIntoString ("|"), "Lock=5|Lock All=7|Unlock All=8");
    EXPECT_FALSE (it.next());
}

TEST_F (LFOBoxTest, ChoosingAShapeTellsTheWindowAlsoWhenItIsTheSame)
{
    box.setDisplayState (2, 0.0f, true);
    // Runs the rebuild that setting the state may have queued; otherwise the check for no pending
    // update would see that one and not the effect of the menu choice.
    box.handleUpdateNowIfNeeded();
    const auto before = pendingChanges();

    box.handleShapeMenuResult (3);
    EXPECT_FALSE (box.isUpdatePending()) << "the same shape rebuilt the display";
    EXPECT_EQ (box.getShape(), 2);
    EXPECT_EQ (pendingChanges(), before + 1);
    EXPECT_TRUE (box.isEditGuarded());

    box.handleShapeMenuResult (10);
    EXPECT_TRUE (box.isUpdatePending());
    EXPECT_EQ (box.getShape(), 9);
    EXPECT_EQ (pendingChanges(), before + 2);

    // 0 is the result of a menu closed without a choice: the shape stays and no message goes out.
    box.handleShapeMenuResult (0);
    EXPECT_EQ (box.getShape(), 9);
    EXPECT_EQ (pendingChanges(), before + 2);
}

TEST_F (LFOBoxTest, LockMenuLocksAndSendsTheLockMessages)
{
    box.handleLockMenuResult (5);
    EXPECT_TRUE (box.isLocked());
    EXPECT_TRUE (box.getLockIndicator().isVisible());

    // The menu is built when it is shown, so it has to be shown again before its first entry can
    // read Unlock.
    box.showLockMenu();
    juce::PopupMenu::MenuItemIterator it (box.getLockMenu());
    ASSERT_TRUE (it.next());
    juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu);
    ASSERT_TRUE (sub.next());
    EXPECT_EQ (sub.getItem().text, "Unlock");
    EXPECT_EQ (sub.getItem().itemID, 6);
    EXPECT_NE (sub.getItem().image, nullptr) << "the padlock icon";
    EXPECT_TRUE (box.getLockIndicator().getImage().isValid());
    EXPECT_EQ (box.getLockIndicator().getBounds(), juce::Rectangle<int> (8, 5, 13, 13));

    box.handleLockMenuResult (6);
    EXPECT_FALSE (box.isLocked());
    EXPECT_FALSE (box.getLockIndicator().isVisible());

    box.handleLockMenuResult (7);
    box.handleLockMenuResult (8);
    box.handleLockMenuResult (3);
    // Action messages are posted, so nothing is recorded until the message loop runs. Of the five
    // results handled, locking and unlocking send the same text, 7 and 8 send their own, and 3,
    // which is no entry, sends none.
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_EQ (actions.messages.joinIntoString ("|"), "LockParameterUpdate|LockParameterUpdate|LockParameterAll|unLockParameterAll");
}

TEST_F (LFOBoxTest, PaintsTheWaveInItsColoursAndNothingInABoxTooNarrow)
{
    // Black for box and outline leaves the two wave colours as the only others, so an exact pixel
    // value tells which part was painted there.
    box.setColour (LFOBoxComponent::boxFillColour, juce::Colour (0xff000000));
    box.setColour (LFOBoxComponent::boxOutlineColour, juce::Colour (0xff000000));
    box.setColour (LFOBoxComponent::waveLineColour, juce::Colour (0xffd18864));
    box.setColour (LFOBoxComponent::waveFillColour, juce::Colour (0xffdd7e4d));
    box.setDisplayState (0, 0.0f, true);

    // Drawn at four times the size, hence the factor 4 in the coordinates below: the point (26,
    // 24) of the box is pixel (104, 96). The probes lie well away from edges, where smoothing
    // would blend the colours.
    const auto picture = box.createComponentSnapshot (box.getLocalBounds(), true, 4.0f);
    savePicture (picture, "lfo-display-sine");

    // inside the upper half-wave, between the curve and the centre line: the fill
    EXPECT_EQ (picture.getPixelAt (4 * 26, 4 * 24).getARGB(), 0xffdd7e4du);
    // the lower half-wave is below the centre line on the right
    EXPECT_EQ (picture.getPixelAt (4 * 62, 4 * 38).getARGB(), 0xffdd7e4du);
    // above the rising start of the wave: the box fill
    EXPECT_EQ (picture.getPixelAt (4 * 10, 4 * 12).getARGB(), 0xff000000u);

    box.setBounds (0, 0, 16, 62);
    const auto narrow = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);

    for (int y = 0; y < narrow.getHeight(); ++y)
        for (int x = 0; x < narrow.getWidth(); ++x)
            ASSERT_NE (narrow.getPixelAt (x, y).getARGB(), 0xffdd7e4du) << x << "," << y;
}
} // namespace
