/*
 * Checks a plug-in window's options menu: what it lists and ticks, what its entries do to the
 * running editor and the two settings files, and what a new processor and editor read back. Most
 * tests do not show the menu; the fixture rebuilds it in memory, finds an entry by its path of
 * texts and runs the entry's action directly. The last two tests open it through the button and
 * send it keys. The data folder stays in place when the fixture closes and reopens processor and
 * editor, so a restart shows what was really stored.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/editor/PlinthVantaEditor.h"

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PlinthVantaPluginWindowTestAccess.h"
#include "tests/unit/ScopedDataHome.h"
#include "trellis/gui/DesktopLauncher.h"
#include "trellis/gui/NotificationList.h"
#include "trellis/gui/SharedData.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** The menu as an indented outline, one line an entry: "  Animation [x]" for a ticked item,
    "Window Size >" for a submenu, "---" for a separator. */
void outline (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.add (indent + "---");
            continue;
        }

        lines.add (indent + item.text + (item.subMenu != nullptr ? " >" : "") + (item.isTicked ? " [x]" : ""));

        // A submenu's lines come directly after its own entry, two spaces further in, so
        // Brightness and its steps are all listed before Contrast.
        if (item.subMenu != nullptr)
            outline (*item.subMenu, lines, indent + "  ");
    }
}

juce::StringArray outlineOf (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    outline (menu, lines);
    return lines;
}

/** The entry at a path of texts such as "Image Adjustments/Brightness/+10%", or null. */
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& path)
{
    // Splits off one level: "Image Adjustments/Brightness/+10%" gives "Image Adjustments" and the
    // rest "Brightness/+10%". Without a slash the first part is the whole text and the rest is
    // empty, which ends the recursion. An entry whose own text holds a slash cannot be found this
    // way.
    const auto first = path.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.text != first)
            continue;

        if (rest.isEmpty())
            return &item;

        // The first entry with the text decides; a later one of the same name is not searched.
        return item.subMenu != nullptr ? findItem (*item.subMenu, rest) : nullptr;
    }

    return nullptr;
}

/** The root element's attribute in a settings file, or "(absent)". */
juce::String storedValue (const juce::File& file, const juce::String& key)
{
    // parseXML gives null for a file that is missing or cannot be parsed, and both then read as
    // absent.
    const auto element = juce::parseXML (file);
    return element != nullptr && element->hasAttribute (key) ? element->getStringAttribute (key) : juce::String ("(absent)");
}

void writeSettings (const juce::File& file, const juce::String& rootTag, const juce::String& attributes)
{
    // The data folder of a test starts out fresh, so the settings folder may not exist yet. The
    // attributes are pasted in as finished XML, and an empty string gives a root element with
    // none.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + rootTag + " " + attributes + "/>\r\n");
}

juce::Component* findChildNamed (juce::Component& parent, const juce::String& name)
{
    // Looks at direct children only and skips hidden ones, so a match means that the child is on
    // show in its parent.
    for (auto* child : parent.getChildren())
        if (child->getName() == name && child->isVisible())
            return child;

    return nullptr;
}

// Stands in for the desktop launcher while it lives, so that an entry which opens a web page
// leaves its address here and starts no browser. The replacement is declared last and so ends
// first, before the list that the calls write to.
struct RecordingLauncher : trellis::DesktopLauncher
{
    bool openWebAddress (const juce::String& address) override { addresses.add (address); return true; }
    bool showFolder (const juce::File&) override { return true; }

    juce::StringArray addresses;
    ScopedReplacement replacement { *this };
};

/** An editor over a data folder of its own, which can be closed and opened again on a new
    processor, as a restart of the host would. */
class OptionsMenuTest : public testing::Test
{
protected:
    OptionsMenuTest() { open(); }

    ~OptionsMenuTest() override { close(); }

    void open()
    {
        processor = std::make_unique<PlinthVantaProcessor>();
        editor = std::make_unique<PlinthVantaEditor> (*processor);
        // The editor owns the window; this plain pointer is good until the editor closes.
        window = editor->getWindow();
    }

    void close()
    {
        // The pointer is cleared before its window goes, and the editor is closed before the
        // processor it was built on. The messages are delivered last, because the processor's end
        // may post some, which would otherwise run into the next test or the next processor.
        window = nullptr;
        closeEditor (editor);
        processor = nullptr;
        EXPECT_TRUE (deliverPostedMessages()) << "what the processor's end posted was not delivered";
    }

    void restart()
    {
        close();
        open();
    }

    /** Rebuilds the menu, as a click on Options does, and finds an entry in it. */
    const juce::PopupMenu::Item& item (const juce::String& path)
    {
        // Each lookup rebuilds the menu, so a reference returned by an earlier one must not be
        // used any more. To look at a menu without rebuilding it, use findItem.
        window->buildOptionsMenu();
        const auto* found = findItem (parts().optionsMenu(), path);

        if (found == nullptr)
            throw std::runtime_error (("no menu entry " + path).toStdString());

        return *found;
    }

    void choose (const juce::String& path)
    {
        // Runs the action straight away on this thread, with no menu shown and no message loop in
        // between.
        const auto& entry = item (path);
        ASSERT_TRUE (entry.action != nullptr) << path;
        entry.action();
    }

    bool ticked (const juce::String& path) { return item (path).isTicked; }

    // Reads the menu as it was last built, so the caller has to build it first. Submenu names are
    // dropped: "    +10% [x]" becomes "+10%", and of two percentages in the result the first is
    // the brightness and the second the contrast.
    juce::StringArray tickedEntries()
    {
        juce::StringArray ticks;

        for (const auto& line : outlineOf (parts().optionsMenu()))
            if (line.endsWith (" [x]"))
                ticks.add (line.trim().dropLastCharacters (4));

        return ticks;
    }

    bool waitForTheRerender()
    {
        // The veil over the window is the sign that a render is still going on. If none was
        // started, the veil is not visible and this returns true at once.
        return pumpUntil ([this] { return ! parts().loadingOverlay().isVisible(); }, 60000);
    }

    /** Opens the menu through the Options button and waits for it to show. A menu closes
        itself when nothing of the process has the keyboard focus, so the editor goes on the
        desktop first, as in a host. */
    juce::Component::SafePointer<juce::Component> openMenuWithTheButton()
    {
        if (! editor->isOnDesktop())
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_TRUE (pumpUntil ([this] { return editor->isShowing(); })) << "the editor did not show";
        }

        parts().optionsButton().grabKeyboardFocus();
        parts().optionsButton().onClick();
        pumpUntil ([this] { return findChildNamed (*window, "menu") != nullptr; });
        // The menu deletes itself when it closes; the safe pointer then turns null instead of
        // dangling. It is also null when no menu appeared, so callers check it before use.
        return { findChildNamed (*window, "menu") };
    }

    /** The window's parts, which the tests look at and drive. */
    PlinthVantaPluginWindow::TestAccess parts() const { return partsOf (*window); }

    // Declared first, so the data folder is there before the constructor opens the processor and
    // is the last member to go.
    ScopedDataHome home;
    // keeps the images decoded while the test restarts its processor
    std::shared_ptr<SharedData> imageStore = SharedData::getInstance();
    std::unique_ptr<PlinthVantaProcessor> processor;
    std::unique_ptr<PlinthVantaEditor> editor;
    PlinthVantaPluginWindow* window = nullptr;
};

TEST_F (OptionsMenuTest, TheMenuListsItsEntriesInOrderWithTheTicksOfAFreshMachine)
{
    window->buildOptionsMenu();

    juce::StringArray expected {
        "Global Settings >",
        "  Animation [x]",
        "  Sidechain [x]",
        "---",
        "Clipboard Actions >",
        "  Copy to Clipboard",
        "  Paste from Clipboard",
        "---",
        "Notifications [x]",
        "Swap Mouse Buttons",
        "---",
        "GPU Acceleration",
        "Image Adjustments >",
        "  Brightness >",
    };

    // The same thirteen steps serve brightness and contrast. On a fresh machine both are at 0, so
    // each list has its tick at "0%".
    const char* steps[] = { "-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%", "+5%", "+10%", "+15%", "+20%", "+25%", "+30%" };

    for (auto* step : steps)
        expected.add ("    " + juce::String (step) + (juce::String (step) == "0%" ? " [x]" : ""));

    expected.add ("  Contrast >");

    for (auto* step : steps)
        expected.add ("    " + juce::String (step) + (juce::String (step) == "0%" ? " [x]" : ""));

    expected.addArray ({ "  ---", "  Reset", "Window Size >", "  Small", "  Standard [x]", "  Big", "---",
                         "Visit Website", "About" });

    EXPECT_EQ (outlineOf (parts().optionsMenu()), expected);

    // every entry is enabled; the items carry their actions and the framework's own result,
    // the submenus none; only the Global Settings entry has an icon
    for (juce::PopupMenu::MenuItemIterator it (parts().optionsMenu(), true); it.next();)
    {
        const auto& entry = it.getItem();

        if (entry.isSeparator)
            continue;

        EXPECT_TRUE (entry.isEnabled) << entry.text;
        EXPECT_EQ (entry.image != nullptr, entry.text == "Global Settings") << entry.text;

        if (entry.subMenu != nullptr)
        {
            EXPECT_EQ (entry.itemID, 0) << entry.text;
            EXPECT_TRUE (entry.action == nullptr) << entry.text;
        }
        else
        {
            // A plain item needs an id other than 0, which JUCE keeps for a menu closed without a
            // choice.
            EXPECT_EQ (entry.itemID, -1) << entry.text;
            EXPECT_TRUE (entry.action != nullptr) << entry.text;
        }
    }

    // opening it again gives the same menu, not a longer one
    window->buildOptionsMenu();
    EXPECT_EQ (outlineOf (parts().optionsMenu()), expected);
}

TEST_F (OptionsMenuTest, TheTicksShowWhatTheSettingsFilesHold)
{
    struct Case
    {
        const char* plugin;
        const char* maker;
        juce::StringArray ticks;
    };

    // The sidechain setting is stored the other way round: DisableSidechain at 1 takes the tick
    // away. With no maker attributes Notifications is still ticked, so that setting is on unless a
    // file says otherwise.
    const Case cases[] {
        { R"(Animation="0" DisableSidechain="1")", "", { "Notifications", "0%", "0%", "Standard" } },
        // a stored value that is none of the steps ticks none of them
        { R"(Brightness="0.12" Contrast="-0.3")", "", { "Animation", "Sidechain", "Notifications", "-30%", "Standard" } },
        { R"(Brightness="0.1" Contrast="0.05" WindowSize="1.25")", "", { "Animation", "Sidechain", "Notifications", "+10%", "+5%", "Big" } },
        { R"(WindowSize="0.75")", R"(BM-pn1="0" BM-LHMouse="1")", { "Animation", "Sidechain", "Swap Mouse Buttons", "0%", "0%", "Small" } },
    };

    for (const auto& c : cases)
    {
        // The files are replaced while nothing is open, because it is the new processor and editor
        // that are to read them.
        close();
        home.getPluginSettingsFile().deleteFile();
        home.getMakerSettingsFile().deleteFile();
        writeSettings (home.getPluginSettingsFile(), "PlinthVanta_GLOBAL_SETTINGS", c.plugin);
        writeSettings (home.getMakerSettingsFile(), "BRIGHTMOSS_GLOBAL_SETTINGS", c.maker);
        open();

        window->buildOptionsMenu();
        EXPECT_EQ (tickedEntries(), c.ticks) << c.plugin << " " << c.maker;
    }

    // a brightness of 0.12 ticks nothing; choosing +10% ticks it at the next opening
    ASSERT_FALSE (ticked ("Image Adjustments/Brightness/+10%"));
    // Sets the preference alone, without writing a file or starting a render, since the tick is
    // taken from it at the next rebuild.
    processor->editorPreferences.brightness = 0.12f;
    EXPECT_FALSE (ticked ("Image Adjustments/Brightness/+10%"));
    choose ("Image Adjustments/Brightness/+10%");
    EXPECT_TRUE (ticked ("Image Adjustments/Brightness/+10%"));
    // Choosing a step started a render; it is waited for so that it does not go on while the
    // fixture closes.
    EXPECT_TRUE (waitForTheRerender());
}

TEST_F (OptionsMenuTest, ExactlyOneWindowSizeIsTickedAcrossTheWholeRange)
{
    struct Case { double size; const char* ticked; };
    // Sizes between the three on offer still tick one, unlike brightness values between two steps.
    // Standard covers a narrow band around 1: 0.99 and 1.01 belong to it, 0.98 is already Small
    // and 1.02 already Big.
    const Case cases[] { { 0.5, "Small" },  { 0.75, "Small" },    { 0.98, "Small" }, { 0.99, "Standard" }, { 1.0, "Standard" },
                         { 1.01, "Standard" }, { 1.02, "Big" }, { 1.25, "Big" },     { 2.0, "Big" } };

    for (const auto& c : cases)
    {
        processor->editorPreferences.windowSize = c.size;
        juce::StringArray ticks;

        for (auto* size : { "Small", "Standard", "Big" })
            if (ticked (juce::String ("Window Size/") + size))
                ticks.add (size);

        EXPECT_EQ (ticks, juce::StringArray (c.ticked)) << c.size;
    }
}

TEST_F (OptionsMenuTest, EveryToggleWritesItsSettingAndIsReadBackAfterARestart)
{
    struct Case
    {
        const char* entry;
        // Picks the file to look in: the one shared by the maker's plug-ins when true, else the
        // plug-in's own.
        bool makerWide;
        const char* key;
        // The value in the file after the entry is chosen once from a fresh start; tickedAfter is
        // the tick that goes with it. The two need not agree: switching the sidechain off writes 1
        // and clears the tick.
        const char* written;
        bool tickedAfter;
        // Asks the running program, not the file, whether the setting took hold. Processor and
        // window come in as arguments because a restart replaces both, and a captured reference
        // would point to the old ones.
        std::function<bool (PlinthVantaProcessor&, PlinthVantaPluginWindow&)> inEffect;
    };

    const Case cases[] {
        { "Global Settings/Animation", false, "Animation", "0", false,
          [] (auto& p, auto& w) { return ! p.animation.load() && ! w.isTimerRunning (PlinthVantaPluginWindow::gearsTimer); } },
        { "Global Settings/Sidechain", false, "DisableSidechain", "1", false,
          [] (auto& p, auto&) { return p.disableSidechain.load(); } },
        { "Notifications", true, "BM-pn1", "0", false,
          [] (auto&, auto& w)
          {
              // the notification window reads the key the item wrote
              w.showNotifications();
              const auto& list = partsOf (w).notificationWindow().getList();
              return list.getNumEntries() == 1 && list.getEntry (0)->getText().getText().startsWith ("Notifications disabled");
          } },
        { "Swap Mouse Buttons", true, "BM-LHMouse", "1", true,
          [] (auto& p, auto& w)
          {
              // The sizes are part of the check because the loops below would accept empty lists.
              auto all = p.editorPreferences.leftHandedMouse && partsOf (w).knobList().size() == 7 && partsOf (w).buttonList().size() == 3;

              for (auto* knob : partsOf (w).knobList())
                  all = all && knob->leftHanded;

              for (auto* button : partsOf (w).buttonList())
                  all = all && button->leftHanded;

              return all;
          } },
        { "GPU Acceleration", true, "BM-AccelerateGUI", "1", true,
          [] (auto& p, auto& w) { return p.editorPreferences.accelerateGui && w.isGpuRendering(); } },
    };

    for (const auto& c : cases)
    {
        const juce::String entry (c.entry);

        if (entry.startsWith ("GPU") && ! hasDisplay())
            continue;  // an OpenGL context needs a display

        // Each case starts from absent files, so a toggle left by the case before cannot decide
        // its starting tick.
        close();
        home.getPluginSettingsFile().deleteFile();
        home.getMakerSettingsFile().deleteFile();
        open();

        // The starting tick must be the opposite of the expected one; otherwise the later checks
        // would hold even if choosing the entry did nothing.
        ASSERT_NE (ticked (entry), c.tickedAfter) << entry;
        choose (entry);

        const auto file = c.makerWide ? home.getMakerSettingsFile() : home.getPluginSettingsFile();
        EXPECT_EQ (storedValue (file, c.key), juce::String (c.written)) << entry;
        EXPECT_TRUE (c.inEffect (*processor, *window)) << entry << ", at once";
        EXPECT_EQ (ticked (entry), c.tickedAfter) << entry << ", at the next opening";

        // The new processor and window have only the file to learn the setting from, so both
        // checks are made again on them.
        restart();
        EXPECT_EQ (ticked (entry), c.tickedAfter) << entry << ", after a restart";
        EXPECT_TRUE (c.inEffect (*processor, *window)) << entry << ", after a restart";

        // and back
        choose (entry);
        // Only a difference is asked for, so the entry may store any other value or drop the key.
        EXPECT_NE (storedValue (file, c.key), juce::String (c.written)) << entry;
        EXPECT_NE (ticked (entry), c.tickedAfter) << entry;
    }
}

TEST_F (OptionsMenuTest, NotificationsWritesTheOppositeOfTheTickShownWhateverTheFileHoldsByThen)
{
    // Keeps the entry of this one build. Going through choose would rebuild the menu and take in
    // the value that the other instance stores below.
    const auto& entry = item ("Notifications");
    ASSERT_TRUE (entry.isTicked);

    // another instance switches them off while this menu is open
    {
        GlobalSettings other;
        other.reloadMakerSettings();
        other.setMakerInt ("BM-pn1", 0);
        other.saveMakerSettings();
    }

    entry.action();
    // The tick shown was on, so the action writes 0. Had it flipped the value now in the file, the
    // 0 stored meanwhile would have become 1.
    EXPECT_EQ (storedValue (home.getMakerSettingsFile(), "BM-pn1"), "0");
}

TEST_F (OptionsMenuTest, GpuSwitchedOnElsewhereIsTickedWithoutAttachingUntilChosen)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an OpenGL context needs a display";

    ASSERT_FALSE (window->isGpuRendering());

    {
        GlobalSettings other;
        other.reloadMakerSettings();
        other.setMakerInt ("BM-AccelerateGUI", 1);
        other.saveMakerSettings();
    }

    // This call rebuilds the menu, and the rebuild is what brings the stored value into the
    // preferences; the next check relies on that. Rendering stays as it was, because reading the
    // value does not attach a context.
    EXPECT_TRUE (ticked ("GPU Acceleration"));
    EXPECT_TRUE (processor->editorPreferences.accelerateGui);
    EXPECT_FALSE (window->isGpuRendering());

    // The entry was ticked, so choosing it switches the setting off, although this window never
    // rendered on the GPU.
    choose ("GPU Acceleration");
    EXPECT_FALSE (processor->editorPreferences.accelerateGui);
    EXPECT_FALSE (window->isGpuRendering());
    EXPECT_EQ (storedValue (home.getMakerSettingsFile(), "BM-AccelerateGUI"), "0");
}

TEST_F (OptionsMenuTest, BrightnessAndContrastReRenderTheStoresImagesAndRebuildTheWindow)
{
    struct Case { const char* entry; float brightness, contrast; };
    // The cases build on one another: the contrast step keeps the brightness of 0.30 from the case
    // before, and Reset clears both.
    const Case cases[] {
        { "Image Adjustments/Brightness/+30%", 0.30f, 0.0f },
        { "Image Adjustments/Contrast/-25%", 0.30f, -0.25f },
        { "Image Adjustments/Reset", 0.0f, 0.0f },
    };

    // One pixel of the untouched background, kept as the reference for Reset and for the size of
    // the brightness step.
    const auto unadjusted = imageStore->backgroundImage.getPixelAt (240, 300);

    for (const auto& c : cases)
    {
        const auto decodedBefore = imageStore->getNumImageSetsDecoded();
        // Copying a juce::Image shares its pixels, and comparing two asks whether they share them,
        // not whether they look alike. The later checks thus tell a newly rendered image from the
        // old one. Holding this copy also keeps the old pixels alive, so a new image cannot take
        // their address.
        const auto imageBefore = imageStore->backgroundImage;

        choose (c.entry);
        EXPECT_EQ (processor->editorPreferences.brightness, c.brightness) << c.entry;
        EXPECT_EQ (processor->editorPreferences.contrast, c.contrast) << c.entry;
        EXPECT_EQ (storedValue (home.getPluginSettingsFile(), "Brightness").getFloatValue(), c.brightness) << c.entry;
        EXPECT_EQ (storedValue (home.getPluginSettingsFile(), "Contrast").getFloatValue(), c.contrast) << c.entry;

        // the veil stays while the store's thread works
        EXPECT_TRUE (parts().loadingOverlay().isVisible()) << c.entry;
        // The preferences and the file change at once, but the images follow from the store's
        // thread, so they are looked at only after the veil has gone.
        ASSERT_TRUE (waitForTheRerender()) << c.entry;

        EXPECT_GT (imageStore->getNumImageSetsDecoded(), decodedBefore) << c.entry;
        EXPECT_FALSE (imageStore->backgroundImage == imageBefore) << c.entry;
        EXPECT_TRUE (parts().background().getImage() == imageStore->backgroundImage) << c.entry << ": the window took the new images";
        // The rebuild must put the controls back in the same numbers, neither losing some nor
        // adding a second set.
        EXPECT_EQ (parts().knobList().size(), 7) << c.entry;
        EXPECT_EQ (parts().buttonList().size(), 3) << c.entry;
        EXPECT_EQ (parts().captions().size(), 9) << c.entry;
    }

    EXPECT_EQ (imageStore->backgroundImage.getPixelAt (240, 300), unadjusted) << "Reset restores the images as decoded";

    // the brightest step lifts every channel of a mid-grey pixel by 38.4
    choose ("Image Adjustments/Brightness/+30%");
    ASSERT_TRUE (waitForTheRerender());
    const auto lifted = imageStore->backgroundImage.getPixelAt (240, 300);

    // The range keeps the sum clear of the upper limit: 200 + 38.4 is below 255. The result is cut
    // to a whole number, so a red of 100 becomes 138.
    if (unadjusted.getRed() > 10 && unadjusted.getRed() < 200)
    {
        EXPECT_EQ ((int) lifted.getRed(), (int) (unadjusted.getRed() + 38.4f));
    }

    // The store is shared, so its images are put back as decoded, and the wait keeps the render
    // from running on past the test.
    choose ("Image Adjustments/Reset");
    EXPECT_TRUE (waitForTheRerender());
}

TEST_F (OptionsMenuTest, TheSizesResizeTheEditorAndSurviveARestart)
{
    struct Case { const char* entry; double scale; int width, height; };
    // The base size is 480 by 460, so 0.75 gives 360 by 345 and 1.25 gives 600 by 575. Standard
    // comes last because a fresh editor already has that size and choosing it first would change
    // nothing.
    const Case cases[] { { "Small", 0.75, 360, 345 }, { "Big", 1.25, 600, 575 }, { "Standard", 1.0, 480, 460 } };

    for (const auto& c : cases)
    {
        const auto entry = juce::String ("Window Size/") + c.entry;
        choose (entry);

        EXPECT_EQ (editor->getWidth(), c.width) << c.entry;
        EXPECT_EQ (editor->getHeight(), c.height) << c.entry;
        EXPECT_EQ (processor->editorPreferences.windowSize, c.scale) << c.entry;
        // The window keeps its own coordinates and is scaled as a whole by its transform, while
        // the editor around it takes the real size.
        EXPECT_EQ (window->getTransform(), juce::AffineTransform::scale ((float) c.scale)) << c.entry;
        EXPECT_EQ (storedValue (home.getPluginSettingsFile(), "WindowSize").getDoubleValue(), c.scale) << c.entry;

        restart();
        EXPECT_EQ (editor->getWidth(), c.width) << c.entry << ", after a restart";
        EXPECT_TRUE (ticked (entry)) << c.entry << ", after a restart";
    }
}

TEST_F (OptionsMenuTest, TheClipboardEntriesCopyAndPasteTheState)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the clipboard needs a display";

    processor->mix->setValueNotifyingHost (0.25f);
    choose ("Clipboard Actions/Copy to Clipboard");
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("<PlinthVanta_SETTINGS "));

    // Moves the parameter away from the copied value, so that finding 0.25 again can only come
    // from the paste.
    processor->mix->setValueNotifyingHost (0.75f);
    choose ("Clipboard Actions/Paste from Clipboard");
    EXPECT_FLOAT_EQ (processor->mix->getValue(), 0.25f);

    // the knob follows at the window's next resync
    window->timerCallback (PlinthVantaPluginWindow::resyncTimer);

    for (auto* knob : parts().knobList())
    {
        if (knob->parameter == processor->mix)
        {
            EXPECT_FLOAT_EQ ((float) knob->getValue(), 0.25f);
        }
    }
}

TEST_F (OptionsMenuTest, TheWebPageOpensThroughTheLauncherAndAboutOpensTheAboutWindow)
{
    // Must exist before the entry is chosen, so that the request reaches it and not the real
    // desktop.
    RecordingLauncher launcher;
    choose ("Visit Website");
    ASSERT_EQ (launcher.addresses.size(), 1);
    EXPECT_EQ (launcher.addresses[0], "https://www.brightmoss.example/plugins/plinth-vanta/about");
    EXPECT_TRUE (trellis::DesktopLauncher::isWebAddress (launcher.addresses[0]));

    auto& about = parts().aboutWindow();
    // The About window is there from the start as a hidden child that covers the whole window;
    // choosing the entry only shows it.
    EXPECT_EQ (about.getParentComponent(), window);
    EXPECT_EQ (about.getBounds(), window->getLocalBounds());
    EXPECT_FALSE (about.isVisible());

    choose ("About");
    EXPECT_TRUE (about.isVisible());
    EXPECT_TRUE (about.isAlwaysOnTop());
    EXPECT_EQ (about.getLogoClicks(), 0);
}

TEST_F (OptionsMenuTest, TheOptionsButtonOpensTheMenuInsideTheWindowAndItsEntriesAct)
{
    // the About window is opened through the shown menu: the last entry, chosen by key
    auto menu = openMenuWithTheButton();
    ASSERT_NE (menu, nullptr) << "the menu opens as a child of the window";
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // With nothing highlighted, the up key goes round to the last entry, About, and return chooses
    // it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The menu closes and runs its action through the message loop, so both results are waited for
    // and not read straight after the key press.
    EXPECT_TRUE (pumpUntil ([this] { return parts().aboutWindow().isVisible(); }));
    EXPECT_TRUE (pumpUntil ([this] { return findChildNamed (*window, "menu") == nullptr; }));

    // the menu shows the state at the click: a change made since is ticked at the next one
    processor->animation = false;
    menu = openMenuWithTheButton();
    ASSERT_NE (menu, nullptr);
    // Uses findItem on the menu as the click left it. The fixture's own lookup would rebuild the
    // menu and so hide a button that fails to do it.
    EXPECT_FALSE (findItem (parts().optionsMenu(), "Global Settings/Animation")->isTicked);
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (OptionsMenuTest, PicturesForAPersonToLookAt)
{
    // Gives the Brightness list a tick at +10% without rendering the images anew.
    processor->editorPreferences.brightness = 0.1f;

    auto menu = openMenuWithTheButton();
    ASSERT_NE (menu, nullptr);
    const auto shown = messageloop::settledSnapshot (*window);
    // Taking the settled picture lets time pass, in which a menu could close itself; the safe
    // pointer would be null by now.
    ASSERT_NE (menu, nullptr) << "the menu stays open";
    savePicture (shown, "options-menu");

    // Image Adjustments, then Brightness, whose +10% is ticked
    for (int i = 0; i < 6; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // The highlight skips separators, so six steps down pass Global Settings, Clipboard Actions,
    // Notifications, Swap Mouse Buttons and GPU Acceleration and stop on Image Adjustments.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));

    juce::Component* submenu = nullptr;
    pumpUntil ([&]
    {
        // The submenu is a second child of the window with the same name, so it is told apart by
        // not being the menu opened first.
        for (auto* child : window->getChildren())
            if (child->getName() == "menu" && child != menu && child->isVisible())
                submenu = child;

        return submenu != nullptr;
    });

    ASSERT_NE (submenu, nullptr) << "the sub-menu did not open";
    // Brightness is the first entry of this submenu, so the right key goes on into its list of
    // steps.
    submenu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    savePicture (messageloop::settledSnapshot (*window), "options-brightness");
    ASSERT_TRUE (closeMenusAndWait());

    // at the small size the menu shrinks with the editor, as on the screen
    choose ("Window Size/Small");
    menu = openMenuWithTheButton();
    ASSERT_NE (menu, nullptr);
    // The picture is taken of the editor and not of the window, because the window's scale of 0.75
    // is a transform that shows only when its parent is drawn.
    savePicture (messageloop::settledSnapshot (*editor, 1.0f), "options-menu-small");
    ASSERT_TRUE (closeMenusAndWait());
}
} // namespace
