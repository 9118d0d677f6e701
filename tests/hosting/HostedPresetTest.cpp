// Saves presets through the built VST3's own editor, saves over one and loads one back through
// its preset box, as a user does. The editor lives in the plug-in's copy of the framework, out of the host's
// reach, so the test works only at the plug-in's outer edges: it clicks the editor through the
// X server, answers the system's save dialog with a stand-in `zenity` found first on PATH (the
// framework's file chooser runs that program and reads the chosen path from its output), and
// reads the parameters back through the host's side of the plug-in. Runs under a virtual
// display, with the test on the message thread.

#include "EditorInHostWindow.h"
#include "HostedPlugin.h"
#include "ScreenDriver.h"
#include "tests/clap/X11TestWindow.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/support/MessageLoopTestSupport.h"
#include "tests/support/TestHangReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

using messageloop::pumpMessages;
using messageloop::pumpUntil;

namespace
{
// The editor's own size, and what the test clicks on it, in the editor's logical pixels.
constexpr int editorWidth = 480, editorHeight = 460;
const juce::Rectangle<int> topBarArea { 0, 0, editorWidth, 46 };
const juce::Rectangle<int> presetBoxArea { 162, 10, 118, 25 };
const juce::Rectangle<int> saveButtonArea { 281, 10, 25, 25 };
constexpr int menuBorder = 2, menuItemHeight = 24;

// A loaded machine runs the plug-in's timers and drawing late: every wait has room to spare.
constexpr int patience = 30000;

const juce::String presetName { "Hosted Round Trip" };

/** Where the plug-in keeps its presets and proposes new ones, under XDG_DATA_HOME. */
juce::File presetsFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Brightmoss/Presets/PlinthVanta");
}

/** Where the editor means a new preset to go. */
juce::File userPresetsFolder()
{
    return presetsFolder().getChildFile ("User");
}

/** The program that the framework's file chooser runs on Linux, standing in for the real one:
    it keeps how it was asked and the folder it was started in, then answers with the path that
    the test left next to it, or cancels when there is none. */
class StandInFileDialog
{
public:
    explicit StandInFileDialog (const juce::File& folderToUse) : folder (folderToUse)
    {
        folder.createDirectory();
        const auto program = folder.getChildFile ("zenity");
        program.replaceWithText ("#!/bin/sh\n"
                                 "here=$(dirname \"$0\")\n"
                                 "echo $$ > \"$here/pid.part\" && mv \"$here/pid.part\" \"$here/pid\"\n"
                                 "{ pwd; printf '%s\\n' \"$@\"; } > \"$here/asked.part\" && mv \"$here/asked.part\" \"$here/asked\"\n"
                                 "[ -f \"$here/answer\" ] || exit 1\n"
                                 "cat \"$here/answer\"\n",
                                 false, false, "\n"); // a "\r" would end up in the interpreter's name
        chmod (program.getFullPathName().toRawUTF8(), 0755);
    }

    /** Puts the stand-in first on PATH; before the plug-in first looks for a dialog program,
        which it does once a process. */
    void install() const
    {
        const auto path = folder.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        setenv ("PATH", path.toRawUTF8(), 1);
        unsetenv ("KDE_FULL_SESSION"); // which would ask for kdialog instead
    }

    /** The next time it is asked, it answers with this file, or cancels for a File(); and it
        forgets how it was asked before. */
    void prepareAnswer (const juce::File& chosen) const
    {
        folder.getChildFile ("asked").deleteFile();
        folder.getChildFile ("pid").deleteFile();

        if (chosen == juce::File())
            folder.getChildFile ("answer").deleteFile();
        else
            folder.getChildFile ("answer").replaceWithText (chosen.getFullPathName());
    }

    bool wasAsked() const { return folder.getChildFile ("asked").existsAsFile(); }

    /** Whether the plug-in has seen the dialog's end: the framework reaps the dialog's
        process in the step in which it hands the answer on. */
    bool hasBeenSeenToEnd() const
    {
        const auto pid = folder.getChildFile ("pid").loadFileAsString().trim();
        return pid.isNotEmpty() && ! juce::File ("/proc/" + pid).exists();
    }

    /** The folder it was started in, then its arguments, one a line. */
    juce::StringArray howItWasAsked() const
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile ("asked").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

private:
    juce::File folder;
};

// set up by main, before the framework
StandInFileDialog* standInDialog = nullptr;
juce::File isolatedHome;

/** The plug-in's own state element, taken from what the host stores for it. */
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());

    // the framework's binary XML container, led by its magic
    const auto* bytes = static_cast<const char*> (componentState.getData());
    const auto size = componentState.getSize();

    for (size_t offset = 0; offset + 8 <= size; ++offset)
        if (std::memcmp (bytes + offset, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes + offset, (int) (size - offset));

    return {};
}

juce::Image toImage (const ScreenDriver::Pixels& pixels)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, pixels.width), juce::jmax (1, pixels.height), true);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | pixels.rgb[(size_t) (y * pixels.width + x)])));

    return image;
}

/** The smallest rectangle that holds every pixel that differs between two grabs of one area,
    but for those inside the area left out. */
juce::Rectangle<int> changedArea (const ScreenDriver::Pixels& before, const ScreenDriver::Pixels& after,
                                  juce::Rectangle<int> leftOut = {})
{
    if (before.width != after.width || before.height != after.height)
        return {};

    int left = after.width, top = after.height, right = -1, bottom = -1;

    for (int y = 0; y < after.height; ++y)
    {
        for (int x = 0; x < after.width; ++x)
        {
            const auto i = (size_t) (y * after.width + x);

            if (before.rgb[i] != after.rgb[i] && ! leftOut.contains (x, y))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** Whether two grabs of one area show the same, but for a seam where a neighbour's repaint
    anti-aliased a glyph's edge anew: one name in place of another changes far more. */
bool showSame (const ScreenDriver::Pixels& first, const ScreenDriver::Pixels& second)
{
    if (first.width != second.width || first.height != second.height || first.rgb.empty())
        return false;

    size_t differing = 0;

    for (size_t i = 0; i < first.rgb.size(); ++i)
        differing += first.rgb[i] != second.rgb[i] ? 1 : 0;

    return differing * 100 <= first.rgb.size() * 3;
}

/** The parameters the test sets: to one value before saving, to another before loading. */
struct Setting
{
    const char* name;
    float saved, changed;
    bool restored; // a preset load leaves "Bypass" as it is
};

const Setting settings[] {
    { "LFO Rate", 0.25f, 0.75f, true },
    { "LFO Wave", 3.0f / 9.0f, 7.0f / 9.0f, true }, // the fourth and the eighth of ten shapes
    { "Tremolo", 0.375f, 0.875f, true },
    { "Panner", 0.625f, 0.125f, true },
    { "Mix", 0.5f, 1.0f, true },
    { "Bypass", 0.0f, 1.0f, false },
};

constexpr float tolerance = 1.0e-5f;
} // namespace

class HostedPresets : public ::testing::Test
{
protected:
    /** The built VST3 with its editor open at its own size and drawn, and no presets yet. */
    void SetUp() override
    {
        ASSERT_TRUE (probe.isOpen() && screen.isOpen()) << "the test needs an X display (run it under tests/support/with-virtual-display.sh)";
        ASSERT_NE (standInDialog, nullptr);
        errorsBefore = X11TestWindow::errorCount();

        // every test starts with no presets, in the program's own folders only
        ASSERT_TRUE (presetsFolder().isAChildOf (isolatedHome)) << presetsFolder().getFullPathName();
        presetsFolder().deleteRecursively();

        juce::String error;
        plugin = HostedPlugin::load (HostedPlugin::Format::vst3, PLINTH_VST3_PATH, 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());

        editor = std::make_unique<EditorInHostWindow> (*plugin);
        hostSide = editor->get();
        ASSERT_NE (hostSide, nullptr);

        // at the editor's own size, so the test's coordinates need no rounding
        hostSide->setSize (editorWidth, editorHeight);
        ASSERT_TRUE (pumpUntil ([this] { return hostSide->isShowing() && hostSide->getWidth() == editorWidth
                                                && hostSide->getHeight() == editorHeight; }, patience));

        // the top bar's artwork is drawn
        settled (onScreen (topBarArea), 50);
    }

    void TearDown() override
    {
        // both copies of the framework wait for the X server's answers when they destroy a
        // window, so every error of the editor's requests is in by now
        editor.reset();
        plugin.reset();
        EXPECT_EQ (X11TestWindow::errorCount(), errorsBefore) << "X errors from the editor's requests";
    }

    /** The first of the host's parameters with that name: the plug-in's own "Bypass" comes
        before the one the VST3 client adds for the host. */
    juce::AudioProcessorParameter* parameter (const char* name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** Whether a state element holds each setting's value of one kind. */
    static bool holds (const juce::XmlElement* state, float Setting::*value)
    {
        if (state == nullptr)
            return false;

        for (const auto& setting : settings)
        {
            const auto stored = state->getDoubleAttribute (juce::String (setting.name).removeCharacters (" "), -1.0);

            if (std::abs ((float) stored - setting.*value) > tolerance)
                return false;
        }

        return true;
    }

    static bool fileHolds (const juce::File& preset, float Setting::*value)
    {
        return preset.existsAsFile() && holds (juce::XmlDocument::parse (preset).get(), value);
    }

    /** Sets the parameters through the host and waits until the plug-in's state has them. */
    bool setThroughHost (float Setting::*value)
    {
        for (const auto& setting : settings)
            parameter (setting.name)->setValueNotifyingHost (setting.*value);

        return pumpUntil ([this, value] { return holds (pluginState (*plugin).get(), value); }, patience);
    }

    juce::String presetInState() const
    {
        const auto state = pluginState (*plugin);
        return state != nullptr ? state->getStringAttribute ("Preset") : juce::String();
    }

    /** Clicks Save, with the dialog to answer with that file or to cancel for a File(); true
        once the dialog was asked. */
    bool clickSave (const juce::File& answer)
    {
        standInDialog->prepareAnswer (answer);
        const auto save = onScreen (saveButtonArea).getCentre();
        screen.click (save.x, save.y);
        return pumpUntil ([] { return standInDialog->wasAsked(); }, patience);
    }

    /** Opens the preset box's menu and clicks the first preset of its first sub-menu; false
        when a step shows nothing on the screen. The menu's and the sub-menu's places are
        found by what changed on the screen. */
    bool chooseFirstPresetOfFirstFolder()
    {
        parkPointer();
        const auto editorArea = onScreen ({ 0, 0, editorWidth, editorHeight });
        const auto beforeMenu = settled (editorArea, 50);

        const auto box = onScreen (presetBoxArea).getCentre();
        screen.click (box.x, box.y);

        if (changedFrom (editorArea, beforeMenu) == beforeMenu)
            return false;

        // once it has faded in, and whatever the pointer's way touched has gone again
        const auto menu = changedArea (beforeMenu, settled (editorArea, 50)) + editorArea.getPosition();
        picture ("menu");

        // the sub-menu opens beside the menu, on whichever side has room
        const auto folderItem = juce::Point<int> (menu.getX() + 30, menu.getY() + menuBorder + menuItemHeight / 2);
        const auto beforeSubMenu = grab (editorArea);
        screen.moveTo (folderItem.x, folderItem.y);

        const auto outsideMenu = [&] (const ScreenDriver::Pixels& now)
        {
            return changedArea (beforeSubMenu, now, menu - editorArea.getPosition()) + editorArea.getPosition();
        };

        if (! pumpUntil ([&] { return ! outsideMenu (grab (editorArea)).isEmpty(); }, patience))
            return false;

        const auto subMenu = outsideMenu (settled (editorArea, 50));
        picture ("sub-menu");

        // straight across from the folder's item, so the pointer keeps to the way into the sub-menu
        const auto presetItem = juce::Point<int> (subMenu.getX() + 30, subMenu.getY() + menuBorder + menuItemHeight / 2);
        const auto itemArea = juce::Rectangle<int> (subMenu.getX(), presetItem.y - menuItemHeight / 2, subMenu.getWidth(), menuItemHeight);
        const auto beforeHighlight = grab (itemArea);
        screen.moveTo (presetItem.x, presetItem.y);

        if (changedFrom (itemArea, beforeHighlight) == beforeHighlight)
            return false;

        // the framework takes no release within 250 ms of a menu's opening as a choice
        pumpMessages (300);
        // the pointer stays on the item: the menu may see the release on its next look at the
        // pointer rather than from the event
        screen.pressLeftButton();
        screen.releaseLeftButton();
        return true;
    }

    /** Moves the pointer onto the host window's title bar above the preset box: it hovers
        nothing of the editor there, and its way to the box crosses no knob that would show
        a value bubble. */
    void parkPointer()
    {
        const auto box = onScreen (presetBoxArea);
        screen.moveTo (box.getCentreX(), juce::jmax (0, hostSide->getScreenY() - 8));
    }

    /** A rectangle of the editor's logical pixels on the screen. */
    juce::Rectangle<int> onScreen (juce::Rectangle<int> logical) const
    {
        const auto scale = (float) hostSide->getWidth() / (float) editorWidth;
        return (logical.toFloat() * scale).getSmallestIntegerContainer() + hostSide->getScreenPosition();
    }

    ScreenDriver::Pixels grab (juce::Rectangle<int> area) const
    {
        return screen.grab (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    ScreenDriver::Pixels presetLabel() const { return grab (onScreen (presetBoxArea)); }

    /** Waits until an area of the screen shows something other than before; the new picture,
        or the old one when nothing changed in time. */
    ScreenDriver::Pixels changedFrom (juce::Rectangle<int> area, const ScreenDriver::Pixels& before) const
    {
        ScreenDriver::Pixels now;
        pumpUntil ([&] { return (now = grab (area)) != before; }, patience);
        return now;
    }

    /** Waits until an area has been drawn and stays as it is for a moment; the picture then. */
    ScreenDriver::Pixels settled (juce::Rectangle<int> area, int minimumColours) const
    {
        ScreenDriver::Pixels last = grab (area);

        pumpUntil ([&]
        {
            pumpMessages (150);
            auto now = grab (area);
            const auto same = now == last && now.colourCount() >= minimumColours;
            last = std::move (now);
            return same;
        }, patience);

        return last;
    }

    /** The editor as the screen shows it, for a person to look at (PLINTH_PICTURE_DIR). */
    void picture (const char* step) const
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        messageloop::savePicture (toImage (grab (onScreen ({ 0, 0, editorWidth, editorHeight }))),
                                  juce::String (test->name()).substring (0, 24) + "-" + juce::String (++pictures) + "-" + step);
    }

    X11TestWindow probe { 1, 1 }; // counts X errors
    ScreenDriver screen;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<EditorInHostWindow> editor;
    juce::AudioProcessorEditor* hostSide = nullptr;
    int errorsBefore = 0;
    mutable int pictures = 0;
};

TEST_F (HostedPresets, SavedThroughTheEditorAndChosenInThePresetBoxTheParametersComeBack)
{
    const auto labelBeforeSave = presetLabel();
    ASSERT_TRUE (setThroughHost (&Setting::saved)) << "the plug-in never took the values to save";
    picture ("before-save");

    // Save: the user types a new name, without the extension, in the folder for their own
    // presets; the file is saved where the preset box lists it.
    const auto presetFile = userPresetsFolder().getChildFile (presetName + ".brp");
    ASSERT_TRUE (clickSave (userPresetsFolder().getChildFile (presetName))) << "Save opened no dialog";
    ASSERT_TRUE (pumpUntil ([&] { return fileHolds (presetFile, &Setting::saved) && presetInState() == presetFile.getFullPathName(); },
                            patience))
        << "no preset saved as " << presetFile.getFullPathName();

    const auto asked = standInDialog->howItWasAsked();
    ASSERT_FALSE (asked.isEmpty());
    EXPECT_EQ (asked[0], userPresetsFolder().getFullPathName()) << "with Init current the dialog opens in the user's folder";

    for (const auto* argument : { "--file-selection", "--save", "--confirm-overwrite", "--title=Save Preset", "--file-filter=*.brp" })
        EXPECT_TRUE (asked.contains (argument)) << argument << " missing in " << asked.joinIntoString (" ").toStdString();

    // a preset file as the product writes them, with nothing of the host's session
    const auto saved = juce::XmlDocument::parse (presetFile);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "PlinthVanta_SETTINGS");
    EXPECT_TRUE (presetFile.loadFileAsString().startsWith ("<?xml"));
    EXPECT_FALSE (saved->hasAttribute ("Preset"));
    EXPECT_FALSE (saved->hasAttribute ("ParameterLock"));

    // the box now names the new preset
    changedFrom (onScreen (presetBoxArea), labelBeforeSave);
    const auto labelAfterSave = settled (onScreen (presetBoxArea), 2);
    EXPECT_FALSE (showSame (labelAfterSave, labelBeforeSave)) << "the preset box still shows the old name";
    picture ("saved");

    ASSERT_TRUE (setThroughHost (&Setting::changed)) << "the plug-in never took the changed values";
    ASSERT_TRUE (chooseFirstPresetOfFirstFolder()) << "the preset box's menu did not show the saved preset";

    // the plug-in loads the file and tells the host of every value it sets
    const auto expected = [] (const Setting& setting) { return setting.restored ? setting.saved : setting.changed; };
    const auto restored = pumpUntil ([&]
    {
        for (const auto& setting : settings)
            if (std::abs (parameter (setting.name)->getValue() - expected (setting)) > tolerance)
                return false;

        return true;
    }, patience);

    parkPointer();

    for (const auto& setting : settings)
        EXPECT_NEAR (parameter (setting.name)->getValue(), expected (setting), tolerance)
            << setting.name << (setting.restored ? " is not restored" : " was changed by a preset load");

    EXPECT_TRUE (restored);
    EXPECT_EQ (presetInState(), presetFile.getFullPathName());

    // the menu is gone and the box names the preset as it did after saving
    settled (onScreen ({ 0, 0, editorWidth, editorHeight }), 50);
    EXPECT_TRUE (showSame (presetLabel(), labelAfterSave)) << "the preset box does not show the loaded preset's name";
    picture ("loaded");
}

TEST_F (HostedPresets, SavingAgainOffersTheCurrentPresetAndACancelledDialogChangesNothing)
{
    ASSERT_TRUE (setThroughHost (&Setting::saved));
    const auto presetFile = userPresetsFolder().getChildFile ("Saved Twice.brp");
    ASSERT_TRUE (clickSave (presetFile)) << "Save opened no dialog";
    ASSERT_TRUE (pumpUntil ([&] { return fileHolds (presetFile, &Setting::saved) && presetInState() == presetFile.getFullPathName(); },
                            patience));
    const auto firstSave = presetFile.loadFileAsString();
    const auto labelAfterSave = settled (onScreen (presetBoxArea), 2);

    // the user's own preset, now current, is what the dialog offers to save over
    ASSERT_TRUE (setThroughHost (&Setting::changed));
    ASSERT_TRUE (clickSave ({})) << "a second Save opened no dialog";
    const auto asked = standInDialog->howItWasAsked();
    ASSERT_FALSE (asked.isEmpty());
    EXPECT_EQ (asked[0], userPresetsFolder().getFullPathName());
    EXPECT_TRUE (asked.contains ("--filename=" + presetFile.getFileName())) << asked.joinIntoString (" ").toStdString();
    EXPECT_TRUE (asked.contains ("--confirm-overwrite")) << "the dialog would not ask before saving over the preset";

    // once the plug-in has seen the dialog cancelled, nothing has changed
    ASSERT_TRUE (pumpUntil ([] { return standInDialog->hasBeenSeenToEnd(); }, patience))
        << "waited " << patience / 1000 << " s for the plug-in to see the dialog cancelled";
    EXPECT_EQ (presetFile.loadFileAsString(), firstSave) << "a cancelled dialog changed the preset";
    EXPECT_EQ (presetInState(), presetFile.getFullPathName());
    EXPECT_TRUE (showSame (presetLabel(), labelAfterSave));

    // saved over, with the values of now; the box still names it and no other file appears
    ASSERT_TRUE (clickSave (presetFile));
    EXPECT_TRUE (pumpUntil ([&] { return fileHolds (presetFile, &Setting::changed); }, patience)) << "the preset was not saved over";
    EXPECT_EQ (presetInState(), presetFile.getFullPathName());
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, true).size(), 1);
    EXPECT_TRUE (showSame (settled (onScreen (presetBoxArea), 2), labelAfterSave));
    picture ("saved-over");
}

int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-hosted-preset-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    isolatedHome = juce::File (juce::String (isolation.getHome().string()));
    StandInFileDialog dialog (isolatedHome.getChildFile ("dialog"));
    dialog.install();
    standInDialog = &dialog;

    // before the framework opens its first window: X errors are counted, not fatal
    const X11TestWindow errorHandling { 1, 1 };

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
