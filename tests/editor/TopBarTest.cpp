/*
 * Drives the top bar of an editor window over a temporary presets folder and checks what reaches
 * the processor, the files and the screen. The fixture writes three presets, resets Mix to 0 and
 * opens the editor; tests then press buttons by calling their callbacks. Loading a chosen preset
 * and relisting the folder finish later on the message loop, so tests pump until the result shows,
 * and the Mix value tells which preset arrived. Dialogs, message boxes, the trash and web links go
 * to fakes for as long as these are in scope.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/FileTrash.h"
#include "trellis/gui/MessageBoxes.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

/** A window over a presets folder of three presets that differ in "Mix":
    sub/Deep.brp (id 1, sub-folders first), Preset 2.brp (id 2), Preset 10.brp (id 3). */
class TopBarTest : public testing::Test
{
protected:
    TopBarTest()
    {
        const auto folder = home.getPresetsFolder();
        folder.getChildFile ("sub").createDirectory();
        writePreset (folder.getChildFile ("sub/Deep.brp"), 0.9f);
        writePreset (folder.getChildFile ("Preset 2.brp"), 0.2f);
        writePreset (folder.getChildFile ("Preset 10.brp"), 0.4f);
        // Writing the presets left Mix at 0.4. None of the three holds 0, so any later load shows
        // as a change.
        processor.mix->setValueNotifyingHost (0.0f);
        // With an empty path the editor opens with nothing chosen, which is where the stepping
        // tests begin.
        processor.setCurrentPresetPath ({});

        editor = std::make_unique<PlinthVantaEditor> (processor);
        window = editor->getWindow();
    }

    ~TopBarTest() override
    {
        // The destructor body runs before the members are destroyed, so the processor still exists
        // while its editor is closed.
        closeEditor (editor);
    }

    // A void function of its own, since a fatal assertion can't stand in a constructor. A failure
    // here ends only this call, and the caller goes on.
    void writePreset (const juce::File& file, float mix)
    {
        processor.mix->setValueNotifyingHost (mix);
        ASSERT_EQ (processor.savePresetFile (file), juce::String());
    }

    /** Steps with a top-bar button and waits for the window to load the chosen preset. */
    void stepAndLoad (trellis::TrellisButton& button, float expectedMix)
    {
        // Calls the handler directly, with no mouse event. The expected Mix must differ from the
        // value before the click, or the wait proves nothing.
        button.onClick();
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (processor.mix->getValue() - expectedMix) < 1.0e-4f; }))
            << "mix " << processor.mix->getValue() << ", expected " << expectedMix;
    }

    /** The window's parts, which the tests look at and drive. */
    PlinthVantaPluginWindow::TestAccess parts() const { return partsOf (*window); }

    // Members are destroyed in reverse order: the editor before the processor it refers to, and
    // the data folder last.
    ScopedDataHome home;
    PlinthVantaProcessor processor;
    std::unique_ptr<PlinthVantaEditor> editor;
    // Not owned: it belongs to the editor and must be fetched again whenever a test replaces the
    // editor, since parts() goes through it.
    PlinthVantaPluginWindow* window = nullptr;
};

TEST_F (TopBarTest, ControlsSitAtTheirPlacesWithTheirTitles)
{
    // Bounds are relative to the parent, which the loop requires to be the window itself. An empty
    // title is an expectation too.
    struct Case { juce::Component* component; Rect bounds; const char* title; };

    const Case cases[] {
        { &parts().titleLabel(),          { 39, -1, 150, 46 }, "" },
        { &parts().titleButton(),         { 0, 0, 185, 46 }, "Brightmoss" },
        { &parts().presetFrame(),         { 139, 9, 238, 29 }, "" },
        { &parts().prevButton(),          { 141, 10, 21, 12 }, "Prev Preset" },
        { &parts().nextButton(),          { 141, 24, 21, 12 }, "Next Preset" },
        { &parts().presetBox(),           { 162, 10, 118, 25 }, "Preset Box" },
        { &parts().buttonFrame(),         { 379, 9, 92, 29 }, "" },
        { &parts().saveButton(),          { 281, 10, 25, 25 }, "Save Preset" },
        { &parts().deleteButton(),        { 313, 10, 25, 25 }, "Delete Preset" },
        { &parts().randomizerButton(),    { 345, 10, 25, 25 }, "Randomizer" },
        { &parts().notificationsButton(), { 384, 13, 20, 20 }, "Notifications" },
        { &parts().notificationBadge(),   { 396, 10, 11, 16 }, "" },
        { &parts().optionsButton(),       { 414, 13, 20, 20 }, "Options" },
        { &parts().bypassButton(),        { 444, 13, 20, 20 }, "Bypass" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.title;
        // Prints the bounds on failure, because several cases share the empty title.
        EXPECT_EQ (c.component->getTitle(), juce::String (c.title)) << c.bounds.toString();
        EXPECT_TRUE (c.component->isVisible()) << c.title;
        EXPECT_EQ (c.component->getParentComponent(), window) << c.title;
    }

    EXPECT_EQ (parts().titleLabel().getText(), "VANTA");
    EXPECT_EQ (parts().titleLabel().getName(), "pluginName");
    EXPECT_EQ (parts().presetFrame().fillColour, juce::Colour (0xff232323));
    EXPECT_EQ (parts().buttonFrame().innerOutlineColour, juce::Colour (0xb2333535));

    ASSERT_NE (parts().logo(), nullptr);
    const auto logoArea = parts().logo()->getBoundsInParent();
    // One pixel of slack on each side: the logo may lie anywhere from 4 to 41 in both directions.
    // The check on its longer side then keeps a shrunken logo from passing.
    EXPECT_TRUE (Rect (5, 5, 35, 35).expanded (1).contains (logoArea)) << logoArea.toString();
    EXPECT_GE (juce::jmax (logoArea.getWidth(), logoArea.getHeight()), 34);
}

TEST_F (TopBarTest, BypassHeadsTheButtonListLockedForGoodWithoutAMark)
{
    auto& bypass = parts().bypassButton();
    ASSERT_FALSE (parts().buttonList().isEmpty());
    EXPECT_EQ (parts().buttonList().getFirst(), &bypass);
    EXPECT_EQ (bypass.parameter, processor.bypass);
    EXPECT_FALSE (bypass.lockable);
    EXPECT_TRUE (bypass.locked);

    // Neither message may reach the bypass: locking all must not bring up its mark, and unlocking
    // all must not free it.
    for (const char* message : { "LockParameterAll", "unLockParameterAll" })
    {
        window->actionListenerCallback (message);
        EXPECT_TRUE (bypass.locked) << message;
        EXPECT_FALSE (bypass.lockIndicator.isVisible()) << message;
    }

    // a rebuild after a new brightness puts it back once, still locked
    window->buildTopBar();
    window->buildPanel();
    // A list that was added to without being emptied first would hold more than three buttons
    // after the rebuild.
    EXPECT_EQ (parts().buttonList().size(), 3);
    EXPECT_TRUE (bypass.locked);
}

TEST_F (TopBarTest, BypassWritesItsParameterInsideAGesture)
{
    auto& bypass = parts().bypassButton();
    ASSERT_TRUE (bypass.getToggleState()) << "the effect runs by default";

    // Listening starts before the click, so the opening of the gesture is counted as well.
    GestureRecorder recorder (*processor.bypass);
    // A synchronous notification runs the button's listeners before the call returns, so the
    // parameter can be checked without pumping.
    bypass.setToggleState (false, juce::sendNotificationSync);

    // Button and parameter run the same way: lit is 1 and the effect runs, unlit is 0.
    EXPECT_EQ (processor.bypass->getValue(), 0.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.changesOutsideGestures, 0);
    EXPECT_FALSE (recorder.values.isEmpty());
}

TEST_F (TopBarTest, PrevAndNextWrapThroughThePresetsAndLoadEach)
{
    // The steps below visit ids 1, 3, 2, 3, 1 with Mix at 0.9, 0.4, 0.2, 0.4, 0.9. Neighbours
    // differ, so each wait needs a load of its own.
    auto& box = parts().presetBox();
    // The three presets took ids 1 to 3, which leaves 4 as the next free one.
    ASSERT_EQ (box.getNextItemId(), 4);
    ASSERT_EQ (box.getPresetPaths().size(), 3);

    stepAndLoad (parts().nextButton(), 0.9f);   // nothing current: the first, sub/Deep
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_EQ (box.getLabel().getText(), "Deep");

    stepAndLoad (parts().prevButton(), 0.4f);   // before the first: the last, Preset 10
    EXPECT_EQ (box.getCurrentItemId(), 3);
    EXPECT_EQ (box.getLabel().getText(), "Preset 10");
    // The knob has to follow a loaded preset, not just the parameter behind it.
    EXPECT_NEAR (parts().knobFor (processor.mix).getValue(), 0.4, 1.0e-4);

    stepAndLoad (parts().prevButton(), 0.2f);
    EXPECT_EQ (box.getCurrentItemId(), 2);

    stepAndLoad (parts().nextButton(), 0.4f);
    stepAndLoad (parts().nextButton(), 0.9f);   // past the last: the first again
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_EQ (processor.getCurrentPresetPath(), home.getPresetsFolder().getChildFile ("sub/Deep.brp").getFullPathName());
}

TEST_F (TopBarTest, InitStartsPrevAndNextFromTheFirstPreset)
{
    // From here until it is assigned again, window points at a destroyed object. The new editor
    // takes the current preset from the processor when it is built, so the path is set in between.
    editor = nullptr;
    processor.setCurrentPresetPath ("Init");
    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();

    EXPECT_EQ (parts().presetBox().getLabel().getText(), "Init");
    EXPECT_EQ (parts().presetBox().getSelectedPath(), juce::String());

    // With no current item Prev does not wrap to the end: it loads Deep with 0.9, not Preset 10
    // with 0.4.
    stepAndLoad (parts().prevButton(), 0.9f);
    EXPECT_EQ (parts().presetBox().getCurrentItemId(), 1);
}

TEST_F (TopBarTest, TheCurrentPresetIsShownWhenTheWindowOpens)
{
    editor = nullptr;
    processor.setCurrentPresetPath (home.getPresetsFolder().getChildFile ("Preset 2.brp").getFullPathName());
    editor = std::make_unique<PlinthVantaEditor> (processor);
    window = editor->getWindow();

    EXPECT_EQ (parts().presetBox().getLabel().getText(), "Preset 2");
    EXPECT_EQ (parts().presetBox().getCurrentItemId(), 2);

    // showing it loads nothing: neither what it posted nor the window's resync
    ASSERT_TRUE (deliverPostedMessages());
    // Calls the timer's handler by hand, so the test needn't wait for a real tick.
    window->timerCallback (PlinthVantaPluginWindow::resyncTimer);
    // Preset 2 holds 0.2, so a load would have moved Mix away from the fixture's 0.
    EXPECT_EQ (processor.mix->getValue(), 0.0f);
}

TEST_F (TopBarTest, TheBellOpensTheNotificationWindowUnderItAndStaysLitWhileItIsOpen)
{
    auto& bell = parts().notificationsButton();
    auto& overlay = parts().notificationWindow();
    EXPECT_EQ (overlay.getParentComponent(), window);
    EXPECT_EQ (overlay.getBounds(), window->getLocalBounds());
    EXPECT_FALSE (overlay.isVisible());
    // Before the window is opened the badge shows the processor's count of new entries; opening it
    // below brings the badge to 0.
    EXPECT_EQ (parts().notificationBadge().getAmount(), processor.notifications.hasNewNotification());

    bell.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (overlay.isVisible());
    // The bell covers x 384 to 404 and y 13 to 33. The box ends one pixel short of its right edge
    // and starts at y 40, below it.
    EXPECT_EQ (overlay.getBoxBounds().getRight(), 403);
    EXPECT_EQ (overlay.getBoxBounds().getY(), 16 + 24);
    ASSERT_EQ (overlay.getList().getNumEntries(), 1);
    EXPECT_TRUE (overlay.getList().getEntry (0)->getText().getText().startsWith ("No news today"));
    EXPECT_EQ (parts().notificationBadge().getAmount(), 0);

    // The picture is taken only once the overlay is fully opaque.
    ASSERT_TRUE (pumpUntil ([&] { return overlay.getAlpha() == 1.0f; }));
    savePicture (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), "topbar-notifications");

    // A resync while the overlay is open must leave the bell lit.
    window->timerCallback (PlinthVantaPluginWindow::resyncTimer);
    EXPECT_TRUE (bell.getToggleState());

    // Hides the overlay without touching the bell. By the end of the next resync the bell must
    // have gone out as well.
    overlay.setVisible (false);
    window->timerCallback (PlinthVantaPluginWindow::resyncTimer);
    EXPECT_FALSE (bell.getToggleState());
}

TEST_F (TopBarTest, SwitchedOffNotificationsShowTheirPlaceholder)
{
    {
        // A separate settings object writes the file, as another instance would. It reloads first,
        // so that it saves on top of what is there.
        GlobalSettings writer;
        writer.reloadMakerSettings();
        writer.setMakerInt ("BM-pn1", 0);
        writer.saveMakerSettings();
    }

    // Processor and editor were both built before the setting was written, so the new value has to
    // be picked up by now and not just at start.
    window->showNotifications();
    ASSERT_EQ (parts().notificationWindow().getList().getNumEntries(), 1);
    EXPECT_TRUE (parts().notificationWindow().getList().getEntry (0)->getText().getText().startsWith ("Notifications disabled"));
}

/** The seams of the save dialog, the message boxes and the trash, answering as told. */
struct FakeDesktop : trellis::FileDialogs, trellis::MessageBoxes, trellis::FileTrash
{
    // An empty handle: the dialog has already answered by the time the caller receives it, so
    // there is nothing left to keep open.
    struct Pending : PendingDialog {};

    std::unique_ptr<PendingDialog> askForFileToSave (const juce::String& title, const juce::File& initialFile,
                                                     const juce::String& pattern, Completion done) override
    {
        dialogTitle = title;
        startFile = initialFile;
        filePattern = pattern;
        // Answers before returning, so a test can check the result straight after savePreset(). An
        // empty chosenFile stands for a cancelled dialog.
        done (chosenFile);
        return std::make_unique<Pending>();
    }

    void showError (juce::Component*, const juce::String& title, const juce::String& message) override
    {
        errors.add (title + ": " + message);
    }

    void askOkCancel (juce::Component*, const juce::String& title, const juce::String& message,
                      std::function<void (int)> done) override
    {
        questions.add (title + ": " + message);
        // Kept for the test to answer when it likes, with 0 for Cancel and 1 for OK, so that
        // things can change while the question is open.
        pendingAnswer = std::move (done);
    }

    Result moveToTrash (const juce::File& file) override
    {
        // Recorded before the attempt, so the list shows each request, including those that move
        // nothing.
        trashed.add (file.getFullPathName());

        // A missing file is an outcome of its own, apart from a failed move.
        if (! file.existsAsFile())
            return { Outcome::nothingToMove, {} };

        // Really deletes the file, so that tests can check the folder and the rebuilt list
        // afterwards.
        return file.deleteFile() ? Result { Outcome::moved, {} } : Result { Outcome::failed, "refused" };
    }

    juce::File chosenFile, startFile;
    juce::String dialogTitle, filePattern;
    juce::StringArray errors, questions, trashed;
    // Holds the latest question's callback; a new question replaces it. Calling it before any
    // question was asked throws, as for any empty std::function.
    std::function<void (int)> pendingAnswer;

    // The three replacements come last, so they are destroyed first, before the fields that the
    // fake's methods write to.
    trellis::FileDialogs::ScopedReplacement dialogs { *this };
    trellis::MessageBoxes::ScopedReplacement boxes { *this };
    trellis::FileTrash::ScopedReplacement trash { *this };
};

TEST_F (TopBarTest, SaveProposesTheFileOnlyWhenItMayBeOverwritten)
{
    const auto presets = home.getPresetsFolder();
    const auto factory = presets.getChildFile ("Factory Sounds");
    factory.createDirectory();
    writePreset (factory.getChildFile ("Shipped.brp"), 0.3f);
    // Shipped.brp was written after the editor opened, so the folder is listed anew before that
    // preset is made current.
    parts().presetBox().rebuildMenu (false);

    // startFolder: where the dialog opens, which must exist for it to open there
    struct Case { juce::String current; juce::File expectedStart, startFolder; };
    const Case cases[] {
        // Init names no listed file: nothing is offered for overwriting, and the dialog starts
        // in the user's folder itself, made for it
        { "Init", presets.getChildFile ("User"), presets.getChildFile ("User") },
        { presets.getChildFile ("Preset 2.brp").getFullPathName(), presets.getChildFile ("Preset 2.brp"), presets },
        // a shipped preset: its name, in the user's folder, whatever the case of the word
        { factory.getChildFile ("Shipped.brp").getFullPathName(), presets.getChildFile ("User/Shipped.brp"), presets.getChildFile ("User") },
    };

    for (const auto& c : cases)
    {
        // A new fake for each case, so no start file carries over from the one before. Its
        // chosenFile is empty, so each save ends as a cancelled one and writes nothing.
        FakeDesktop desktop;
        parts().presetBox().setCurrentPreset (c.current, false, false);
        window->savePreset();

        EXPECT_EQ (desktop.startFile, c.expectedStart) << c.current;
        EXPECT_TRUE (c.startFolder.isDirectory()) << c.current;
        EXPECT_EQ (desktop.filePattern, "*.brp");
        EXPECT_EQ (desktop.dialogTitle, "Save Preset");
    }

    EXPECT_TRUE (presets.getChildFile ("User").isDirectory());
}

TEST_F (TopBarTest, ASavedPresetIsSelectedWithoutLoadingAndAFailureIsReported)
{
    FakeDesktop desktop;
    const auto target = home.getPresetsFolder().getChildFile ("Mine.brp");
    desktop.chosenFile = target;
    processor.mix->setValueNotifyingHost (0.7f);

    window->savePreset();

    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (parts().presetBox().getLabel().getText(), "Mine");
    EXPECT_EQ (parts().presetBox().getSelectedPath(), target.getFullPathName());
    EXPECT_EQ (processor.getCurrentPresetPath(), target.getFullPathName());
    EXPECT_TRUE (desktop.errors.isEmpty());

    // a cancelled dialog does nothing
    desktop.chosenFile = juce::File();
    window->savePreset();
    EXPECT_EQ (processor.getCurrentPresetPath(), target.getFullPathName());

    // a folder that cannot be written: the error is shown, the box and the path stay
    const auto locked = home.getRoot().getChildFile ("readonly");
    // The folder is made first and then write-protected, so the save fails on creating the file
    // and not on a missing folder.
    locked.createDirectory();
    locked.setReadOnly (true);
    desktop.chosenFile = locked.getChildFile ("Lost.brp");
    window->savePreset();
    // Made writable again before an assertion can end the test, so the temporary folder can still
    // be cleared away.
    locked.setReadOnly (false);

    if (! desktop.chosenFile.existsAsFile())  // root writes anywhere
    {
        // Exactly one: neither the successful save nor the cancelled one may have added an error.
        ASSERT_EQ (desktop.errors.size(), 1);
        EXPECT_TRUE (desktop.errors[0].startsWith ("Could not save preset: "));
        EXPECT_EQ (processor.getCurrentPresetPath(), target.getFullPathName());
        EXPECT_EQ (parts().presetBox().getLabel().getText(), "Mine");
    }
}

TEST_F (TopBarTest, DeleteTrashesTheFileTheQuestionNamed)
{
    FakeDesktop desktop;
    const auto presets = home.getPresetsFolder();
    auto& box = parts().presetBox();
    box.setCurrentPreset (presets.getChildFile ("Preset 2.brp").getFullPathName(), false, false);

    // Cancel changes nothing
    window->deletePreset();
    ASSERT_EQ (desktop.questions.size(), 1);
    EXPECT_EQ (desktop.questions[0], "Delete Preset: Do you want to delete the preset Preset 2?");
    // After Cancel the file must neither be handed to the trash nor be gone from the folder.
    desktop.pendingAnswer (0);
    EXPECT_TRUE (desktop.trashed.isEmpty());
    EXPECT_TRUE (presets.getChildFile ("Preset 2.brp").existsAsFile());

    // the current preset changes while the question is open: the named file goes, no other
    window->deletePreset();
    box.setCurrentPreset (presets.getChildFile ("Preset 10.brp").getFullPathName(), false, false);
    // The callback has to act on the file that was current when the question was asked. Looking up
    // the current preset only now would delete Preset 10.
    desktop.pendingAnswer (1);

    EXPECT_EQ (desktop.trashed, juce::StringArray (presets.getChildFile ("Preset 2.brp").getFullPathName()));
    EXPECT_FALSE (presets.getChildFile ("Preset 2.brp").existsAsFile());
    EXPECT_TRUE (presets.getChildFile ("Preset 10.brp").existsAsFile());
    EXPECT_EQ (box.getSelectedPath(), presets.getChildFile ("Preset 10.brp").getFullPathName()) << "stays current";
    // The list shrinks from three to two later, on the message loop. The selection is checked on
    // both sides of that rebuild, since ids may shift when an entry goes.
    EXPECT_TRUE (pumpUntil ([&] { return box.getPresetPaths().size() == 2; }));
    EXPECT_EQ (box.getSelectedPath(), presets.getChildFile ("Preset 10.brp").getFullPathName());

    // Init names no file: confirming deletes nothing
    desktop.trashed.clear();
    box.setCurrentPreset ("Init", false, false);
    window->deletePreset();
    desktop.pendingAnswer (1);
    EXPECT_TRUE (desktop.trashed.isEmpty());
    EXPECT_TRUE (presets.getChildFile ("Preset 10.brp").existsAsFile());
    EXPECT_EQ (box.getLabel().getText(), "Init");
}

TEST_F (TopBarTest, AfterADeleteNothingIsCurrentAsForInit)
{
    const auto presets = home.getPresetsFolder();
    const auto deleted = presets.getChildFile ("Preset 2.brp");
    auto& box = parts().presetBox();

    // the deleted preset was chosen in the box and loaded
    box.selectItem (2);
    // The path is set only when the load arrives, so deleting earlier would test a preset that was
    // chosen but not yet loaded.
    ASSERT_TRUE (pumpUntil ([&] { return processor.getCurrentPresetPath() == deleted.getFullPathName(); }));

    {
        // This fake ends with the block, so it is gone before the check below installs one of its
        // own.
        FakeDesktop desktop;
        window->deletePreset();
        desktop.pendingAnswer (1);
        ASSERT_FALSE (deleted.existsAsFile());
    }

    // Looks at each place that could still name the deleted preset: the box, the processor, the
    // saved session and the save dialog. It runs twice, because the later rebuild of the list
    // could bring a selection back. A fatal assertion inside leaves only the lambda, not the test.
    const auto expectNothingCurrent = [&] (const char* when)
    {
        EXPECT_EQ (box.getLabel().getText(), "") << when;
        EXPECT_EQ (box.getSelectedPath(), "") << when;
        EXPECT_EQ (processor.getCurrentPresetPath(), "") << when;

        juce::MemoryBlock session;
        processor.getStateInformation (session);
        const auto state = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
        ASSERT_NE (state, nullptr);
        // The default "none" tells an empty attribute from a missing one: the session must state
        // that no preset is current.
        EXPECT_EQ (state->getStringAttribute ("Preset", "none"), "") << when;

        // Save offers the user's folder, not the deleted file
        FakeDesktop desktop;
        // The fake has no chosen file, so this save is cancelled and leaves the folder as it was
        // for the second run.
        window->savePreset();
        EXPECT_EQ (desktop.startFile, presets.getChildFile ("User")) << when;
    };

    expectNothingCurrent ("at once");
    savePicture (window->createComponentSnapshot ({ 0, 0, 480, 46 }, true, 2.0f), "topbar-after-delete");
    ASSERT_TRUE (pumpUntil ([&] { return box.getPresetPaths().size() == 2; }));
    expectNothingCurrent ("after the list was rebuilt");

    // a new editor names nothing either
    editor = std::make_unique<PlinthVantaEditor> (processor);
    // The old editor is gone, and box still refers to its window, so from here on the preset box
    // is reached through parts().
    window = editor->getWindow();
    EXPECT_EQ (parts().presetBox().getLabel().getText(), "");
    EXPECT_EQ (parts().presetBox().getSelectedPath(), "");

    // Next starts from the first preset, as from Init
    stepAndLoad (parts().nextButton(), 0.9f);
    EXPECT_EQ (parts().presetBox().getCurrentItemId(), 1);
}

TEST_F (TopBarTest, AfterADeletePrevStartsFromTheFirstPresetAsFromInit)
{
    auto& box = parts().presetBox();
    // Id 3 is Preset 10, the last entry, with Mix at 0.4.
    box.selectItem (3);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (processor.mix->getValue() - 0.4f) < 1.0e-4f; }));

    FakeDesktop desktop;
    window->deletePreset();
    desktop.pendingAnswer (1);

    // Stepping back from the deleted entry's old place would load Preset 2 with 0.2. Starting
    // afresh gives Deep with 0.9.
    stepAndLoad (parts().prevButton(), 0.9f);
    EXPECT_EQ (box.getCurrentItemId(), 1);
}

TEST_F (TopBarTest, TheRandomizerHonoursLocksAndTellsTheHostOfEachChange)
{
    const auto lockedKnob = processor.tremolo;
    const auto before = lockedKnob->getValue();
    parts().knobFor (lockedKnob).setLocked (true);
    // Set before its recorder exists, so this change isn't counted as the randomizer's.
    processor.bypass->setValueNotifyingHost (1.0f);

    GestureRecorder wave (*processor.lfoWave);
    GestureRecorder mix (*processor.mix);
    GestureRecorder tremolo (*lockedKnob);
    GestureRecorder bypass (*processor.bypass);

    // A fixed seed gives the same draws on each run.
    parts().random().setSeed (1234);

    // A single draw may repeat the value a parameter already holds; twenty rounds give both
    // watched parameters room to change.
    for (int i = 0; i < 20; ++i)
        window->randomizeParameters();

    EXPECT_EQ (lockedKnob->getValue(), before);
    EXPECT_TRUE (tremolo.values.isEmpty());
    EXPECT_EQ (processor.bypass->getValue(), 1.0f);
    EXPECT_TRUE (bypass.values.isEmpty());

    for (auto* recorder : { &wave, &mix })
    {
        EXPECT_FALSE (recorder->values.isEmpty()) << recorder->parameter.getName (50);
        EXPECT_EQ (recorder->changesOutsideGestures, 0) << recorder->parameter.getName (50);
        // Each gesture that was opened must also be closed, or a host would go on treating the
        // control as held.
        EXPECT_EQ (recorder->begins, recorder->ends);
    }

    // Mix must land on whole hundredths: 0.37 passes, as 37 after scaling, while 0.375 would not.
    // The float comparison allows for rounding in the last bits.
    for (auto v : mix.values)
        EXPECT_FLOAT_EQ (v * 100.0f, std::round (v * 100.0f)) << v;

    // the display shows the wave the parameter holds
    EXPECT_EQ (parts().lfoDisplay().getShape(), juce::roundToInt (processor.lfoWave->value.load()));
}

TEST_F (TopBarTest, WithEverythingElseLockedTheRandomizerChangesOnlyTheWave)
{
    window->actionListenerCallback ("LockParameterAll");
    ASSERT_TRUE (parts().lfoDisplay().isLocked());
    // Result 6 of the lock menu frees the wave again. The wait below holds the test until the
    // processor's set of locked names has followed.
    parts().lfoDisplay().handleLockMenuResult (6);
    ASSERT_TRUE (pumpUntil ([&] { return ! processor.lockedParameters.names.contains ("LFO Wave"); }));
    // Taken after the unlock has settled, so the unlock can't account for the difference found at
    // the end.
    const auto state = processor.createStateXml()->toString();
    GestureRecorder mix (*processor.mix);
    GestureRecorder wave (*processor.lfoWave);

    parts().random().setSeed (99);

    // Stops at the first recorded change, since a further round could bring the old wave back and
    // make both states equal again.
    for (int i = 0; i < 10 && wave.values.isEmpty(); ++i)
        window->randomizeParameters();

    EXPECT_TRUE (mix.values.isEmpty());
    ASSERT_FALSE (wave.values.isEmpty());
    EXPECT_EQ (wave.changesOutsideGestures, 0);
    EXPECT_NE (processor.createStateXml()->toString(), state);
}

// Collects web addresses without opening them and reports success. The replacement is declared
// last, so it is destroyed before the list it fills.
struct RecordingLauncher : trellis::DesktopLauncher
{
    bool openWebAddress (const juce::String& address) override { addresses.add (address); return true; }
    bool showFolder (const juce::File&) override { return true; }

    juce::StringArray addresses;
    ScopedReplacement replacement { *this };
};

TEST_F (TopBarTest, TheTitleOpensTheMakersLinksOnceEachAfterARebuild)
{
    // The menu was already filled when the editor opened. If a rebuild added to it without
    // clearing it, each link would appear twice, twelve in place of six.
    window->buildTopBar();
    window->buildPanel();

    juce::StringArray texts;
    int separators = 0;
    RecordingLauncher launcher;

    for (juce::PopupMenu::MenuItemIterator it (parts().socialMenu()); it.next();)
    {
        auto& item = it.getItem();

        if (item.isSeparator)
        {
            ++separators;
            continue;
        }

        texts.add (item.text);
        EXPECT_NE (item.image, nullptr) << item.text;
        // Fatal, because calling an empty action on the next line would throw.
        ASSERT_TRUE (item.action != nullptr) << item.text;
        // Runs the entry's action without showing the menu; the address lands in the launcher's
        // list.
        item.action();
    }

    EXPECT_EQ (separators, 1);
    EXPECT_EQ (texts, juce::StringArray ({ "brightmoss.example", "Join our Discord server", "Follow us on Instagram",
                                            "Follow us on Bluesky", "Follow us on Facebook", "Watch us on Youtube" }));
    ASSERT_EQ (launcher.addresses.size(), 6);

    for (const auto& address : launcher.addresses)
        EXPECT_TRUE (trellis::DesktopLauncher::isWebAddress (address)) << address;

    // a click shows the menu inside the window
    parts().titleButton().onClick();
    // The menu opens later and counts as a modal component, so the wait is for the first of these
    // to appear.
    EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    savePicture (messageloop::settledSnapshot (*window, 1.0f), "topbar-social-menu");
    // Closed here, so that no menu is left open while the fixture takes the window down.
    juce::PopupMenu::dismissAllActiveMenus();
}

// Makes no check of its own: it saves the whole window at scale 1 and the 480 x 46 strip at scale
// 4, which gives a picture of 1920 x 184.
TEST_F (TopBarTest, SnapshotForAPersonToLookAt)
{
    parts().presetBox().setCurrentPreset (home.getPresetsFolder().getChildFile ("Preset 10.brp").getFullPathName(), false, false);
    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    savePicture (picture, "topbar-100");
    savePicture (window->createComponentSnapshot ({ 0, 0, 480, 46 }, true, 4.0f), "topbar-400");
}
} // namespace
