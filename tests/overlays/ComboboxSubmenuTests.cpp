#include "OverlayTestSupport.h"

#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/ComboboxSubmenu.h"
#include "trellis/gui/PresetNameOrder.h"
#include "trellis/gui/PresetTree.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using trellis::ComboboxSubmenu;
using trellis::PresetTree;

namespace
{
/** Each item as "id name", a tick as "*", a sub-menu as "name/" with its items indented. */
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + item.text + "/");
            describe (*item.subMenu, lines, indent + "  ");
        }
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : "")
                       + (item.isEnabled ? "" : " (greyed)"));
    }
}

juce::String describe (const ComboboxSubmenu& box)
{
    juce::StringArray lines;
    describe (box.getMenu(), lines);
    return lines.joinIntoString ("\n");
}

juce::String lines (std::initializer_list<const char*> expected)
{
    juce::StringArray all;

    for (auto* line : expected)
        all.add (juce::CharPointer_UTF8 (line));

    return all.joinIntoString ("\n");
}

struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

class ComboboxSubmenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.deleteRecursively();
        root = GlobalSettings().getPresetsFolder();
        ASSERT_TRUE (root.isDirectory());
        box.addChangeListener (&counter);
    }

    void TearDown() override
    {
        box.removeChangeListener (&counter);
        root.deleteRecursively();
        TearDownOutside();
    }

    juce::File preset (const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<preset/>")) << relativePath;
        return file;
    }

    juce::String path (const juce::String& relativePath) { return root.getChildFile (relativePath).getFullPathName(); }

    /** Rebuilds and waits for the new list, however long its scan takes. */
    void listAndWait()
    {
        box.rebuildMenu (false);
        ASSERT_TRUE (overlaytest::pumpUntil ([&] { return ! box.isReadingList(); }, 120000));
    }

    /** A folder outside the presets folder, removed at the end. */
    juce::File outsideFolder (const juce::String& name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        outsideFolders.add (folder);
        return folder;
    }

    void TearDownOutside()
    {
        for (auto& folder : outsideFolders)
            folder.deleteRecursively();
    }

    /** The change messages so far, once every message posted before is delivered; each
        step is delivered on its own, since the broadcaster folds messages that have not
        been delivered yet into one. */
    int changesAfterPumping()
    {
        EXPECT_TRUE (overlaytest::deliverPostedMessages()) << "the posted messages were not delivered";
        return counter.changes;
    }

    juce::File root { GlobalSettings().getPresetsFolder() };
    juce::Array<juce::File> outsideFolders;
    ComboboxSubmenu box;
    ChangeCounter counter;
};
} // namespace

TEST_F (ComboboxSubmenuTest, ListsSubFoldersFirstAndNumbersDepthFirstInNaturalOrder)
{
    preset ("preset 10.brp");
    preset ("Preset 9.brp");
    preset ("notes.txt");
    preset ("b/p.brp");
    preset ("b/deep/x.brp");
    preset ("A/a.brp");
    root.getChildFile ("Empty").createDirectory();

    box.rebuildMenu (false);

    EXPECT_EQ (describe (box), lines ({ "A/", "  1 a",
                                                    "b/", "  deep/", "    2 x", "  3 p",
                                                    "Empty/",
                                                    "4 Preset 9", "5 preset 10",
                                                    "---", "99999 Open presets folder" }));
    EXPECT_EQ (box.getPresetPaths(), juce::StringArray (juce::Array<juce::String> { path ("A/a.brp"), path ("b/deep/x.brp"), path ("b/p.brp"),
                                                          path ("Preset 9.brp"), path ("preset 10.brp") }));
    EXPECT_EQ (box.getNextItemId(), 6);
    EXPECT_TRUE (box.isMenuBuilt());
}

TEST (ComboboxSubmenuNames, ShowsTheFileNameWithoutItsExtension)
{
    const auto s = juce::String::charToString (juce::File::getSeparatorChar());
    const struct
    {
        juce::String path, name;
    } cases[] = {
        { s + "x" + s + "Warm Pad.brp", "Warm Pad" },
        { "Warm Pad.brp", "Warm Pad" },
        { s + "x" + s + "no extension", "no extension" },
        { s + "x" + s + ".brp", ".brp" },
        { s + "x" + s + "a.b.c.brp", "a.b.c" },
        { s + "dotted.folder" + s + "plain", "plain" },
        { s + "x" + s, "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ComboboxSubmenu::getDisplayName (c.path), c.name) << c.path;

    EXPECT_LT (ComboboxSubmenu::compareByFileName (s + "z" + s + "Preset 9.brp", s + "a" + s + "preset 10.brp"), 0);
    EXPECT_GT (ComboboxSubmenu::compareByFileName (s + "Bass.brp", s + "a" + s + "ambient.brp"), 0);
}

TEST_F (ComboboxSubmenuTest, AnEmptyOrMissingFolderOffersOnlyTheFolderItem)
{
    box.rebuildMenu (false);
    EXPECT_EQ (describe (box), lines ({ "99999 Open presets folder" }));

    // Next then selects item 1, which names nothing to load
    box.selectNext();
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_EQ (box.getSelectedPath(), "");
    EXPECT_EQ (changesAfterPumping(), 1);

    root.deleteRecursively();
    box.rebuildMenu (false);
    EXPECT_EQ (describe (box), lines ({ "99999 Open presets folder" }));
}

TEST_F (ComboboxSubmenuTest, InitNamesNoListedPresetAndSteppingStartsAtTheFirst)
{
    preset ("One.brp");
    preset ("Two.brp");
    preset ("Three.brp");

    // the top bar's first call, on a box that has never listed anything
    box.setCurrentPreset ("Init", false, false);
    EXPECT_EQ (box.getLabel().getText(), "Init");
    EXPECT_EQ (box.getSelectedPath(), "");
    EXPECT_EQ (box.getNextItemId(), 4);
    EXPECT_EQ (changesAfterPumping(), 0);

    box.selectNext();
    EXPECT_EQ (box.getSelectedPath(), path ("One.brp"));
    EXPECT_EQ (box.getLabel().getText(), "One");
    EXPECT_EQ (changesAfterPumping(), 1);

    box.setCurrentPreset ("Init", false, false);
    box.selectPrevious();
    EXPECT_EQ (box.getSelectedPath(), path ("One.brp"));
    EXPECT_EQ (changesAfterPumping(), 2);
}

TEST_F (ComboboxSubmenuTest, StepsAndWraps)
{
    preset ("1.brp");
    preset ("2.brp");
    preset ("3.brp");
    box.setCurrentPreset (path ("3.brp"), false, false);
    EXPECT_EQ (box.getCurrentItemId(), 3);

    box.selectNext();
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_EQ (changesAfterPumping(), 1);
    box.selectPrevious();
    EXPECT_EQ (box.getCurrentItemId(), 3);
    EXPECT_EQ (box.getLabel().getText(), "3");
    EXPECT_EQ (changesAfterPumping(), 2);
    box.selectPrevious();
    EXPECT_EQ (box.getCurrentItemId(), 2);
    EXPECT_EQ (changesAfterPumping(), 3);

    // with no current preset (after a deferred rebuild) Next names nothing
    box.rebuildMenu (true);
    box.selectNext();
    EXPECT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (box.getSelectedPath(), "");
    EXPECT_EQ (box.getLabel().getText(), "");
}

TEST_F (ComboboxSubmenuTest, MarksTheShownPresetAndKeepsItThroughRebuilds)
{
    preset ("b.brp");
    preset ("c.brp");
    box.setCurrentPreset (path ("c.brp"), false, false);
    EXPECT_EQ (box.getCurrentItemId(), 2);

    // a preset saved meanwhile sorts before it
    preset ("a.brp");
    box.rebuildMenu (false);
    EXPECT_EQ (box.getSelectedPath(), path ("c.brp"));
    EXPECT_EQ (describe (box), lines ({ "1 a", "2 b", "3 c *", "---", "99999 Open presets folder" }));

    // a listed file shows its name and becomes current; an unlisted one names nothing; a
    // missing one shows its name and keeps the current preset
    box.setCurrentPreset (path ("a.brp"), false, false);
    EXPECT_EQ (box.getCurrentItemId(), 1);
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere.brp");
    ASSERT_TRUE (outside.replaceWithText ("x"));
    box.setCurrentPreset (outside.getFullPathName(), false, false);
    EXPECT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (box.getLabel().getText(), "Elsewhere");
    box.setCurrentPreset (path ("b.brp"), false, false);
    box.setCurrentPreset (path ("gone.brp"), false, false);
    EXPECT_EQ (box.getCurrentItemId(), 2);
    EXPECT_EQ (box.getLabel().getText(), "gone");

    // text only changes the label alone
    box.setCurrentPreset ("Some text", true, false);
    EXPECT_EQ (box.getLabel().getText(), "Some text");
    EXPECT_EQ (box.getCurrentItemId(), 2);
    EXPECT_EQ (changesAfterPumping(), 0);
    outside.deleteFile();
}

TEST_F (ComboboxSubmenuTest, ADeferredRebuildDropsTheCurrentPresetAndListsAgainASecondLater)
{
    preset ("a.brp");
    const auto doomed = preset ("b.brp");
    box.setCurrentPreset (doomed.getFullPathName(), false, false);

    doomed.deleteFile();
    box.rebuildMenu (true);
    EXPECT_EQ (box.getCurrentItemId(), -1);
    EXPECT_EQ (box.getSelectedPath(), "");
    EXPECT_EQ (box.getPresetPaths().size(), 2);

    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return box.getPresetPaths().size() == 1; }, 3000));
    EXPECT_EQ (describe (box), lines ({ "1 a", "---", "99999 Open presets folder" }));
}

TEST_F (ComboboxSubmenuTest, OpensThePresetsFolderWithoutChangingTheSelection)
{
    overlaytest::RecordingLauncher launcher;
    const trellis::DesktopLauncher::ScopedReplacement useLauncher (launcher);
    preset ("a.brp");
    box.setCurrentPreset (path ("a.brp"), false, false);

    box.selectItem (ComboboxSubmenu::openPresetsFolderId);

    EXPECT_EQ (launcher.folders, juce::StringArray (root.getFullPathName()));
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_EQ (box.getLabel().getText(), "a");
    EXPECT_EQ (changesAfterPumping(), 0);
}

TEST_F (ComboboxSubmenuTest, FollowsFolderLinksButListsNoFolderTwice)
{
    preset ("Real/r.brp");
    preset ("Loop/l.brp");
    ASSERT_TRUE (root.getChildFile ("Real").createSymbolicLink (root.getChildFile ("Link to real"), true));
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Loop/back to root"), true));
    ASSERT_TRUE (root.getChildFile ("Loop").createSymbolicLink (root.getChildFile ("Loop/itself"), true));
    // a link elsewhere is followed
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Shared presets");
    outside.deleteRecursively();
    ASSERT_TRUE (outside.getChildFile ("s.brp").create());
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Shared"), true));

    box.rebuildMenu (false);

    EXPECT_EQ (describe (box), lines ({ "Real/", "  1 r",  // reached first through "Link to real"
                                                    "Loop/", "  2 l",
                                                    "Shared presets/", "  3 s",
                                                    "---", "99999 Open presets folder" }));
    outside.deleteRecursively();
}

TEST_F (ComboboxSubmenuTest, ListsOddNamesWhole)
{
    // the longest name the file system takes: 255 bytes
    const juce::String longName = juce::String::repeatedString ("long", 62) + "est.brp";
    const juce::String names[] = {
        "  spaced  out  .brp",
        juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f Gott \xe2\x99\xab.brp"),
        juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac.brp"),
        "..brp",
        "v1.2.3.brp",
        "100% \"wet\" & $(dry).brp",
        longName,
    };

    for (const auto& name : names)
        ASSERT_TRUE (root.getChildFile (name).create()) << name;

    preset (juce::CharPointer_UTF8 ("F\xc3\xb6lder with.dots/inner.brp"));
    box.rebuildMenu (false);

    EXPECT_EQ (box.getPresetPaths().size(), 8);

    juce::StringArray shown;

    for (const auto& p : box.getPresetPaths())
        shown.add (ComboboxSubmenu::getDisplayName (p));

    for (const auto& name : names)
        EXPECT_TRUE (shown.contains (name.upToLastOccurrenceOf (".", false, false).isEmpty() ? name : name.upToLastOccurrenceOf (".", false, false)))
            << name;

    EXPECT_TRUE (describe (box).contains (juce::CharPointer_UTF8 ("F\xc3\xb6lder with.dots/\n  1 inner")));

    // a long name round-trips through selection
    box.setCurrentPreset (path (longName), false, false);
    EXPECT_EQ (box.getSelectedPath(), path (longName));
    EXPECT_EQ (box.getLabel().getText(), longName.dropLastCharacters (4));
}

TEST_F (ComboboxSubmenuTest, SkipsAFolderItCannotRead)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";

    preset ("Locked/l.brp");
    preset ("open.brp");
    ASSERT_TRUE (root.getChildFile ("Locked").setReadOnly (true));
    chmod (root.getChildFile ("Locked").getFullPathName().toRawUTF8(), 0);

    box.rebuildMenu (false);
    EXPECT_EQ (describe (box), lines ({ "Locked/", "1 open", "---", "99999 Open presets folder" }));

    chmod (root.getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);
}

TEST_F (ComboboxSubmenuTest, NoPresetSharesTheFolderItemsId)
{
    // one more preset than ids below the folder item
    for (int i = 0; i < ComboboxSubmenu::maximumPresets + 1; ++i)
        ASSERT_TRUE (root.getChildFile ("p" + juce::String (i) + ".brp").create());

    // sorting a hundred thousand names takes longer than the box waits
    listAndWait();

    EXPECT_EQ (box.getPresetPaths().size(), ComboboxSubmenu::maximumPresets);
    EXPECT_EQ (box.getNextItemId(), ComboboxSubmenu::openPresetsFolderId);

    int foldersItems = 0;

    for (juce::PopupMenu::MenuItemIterator it (box.getMenu()); it.next();)
        if (it.getItem().itemID == ComboboxSubmenu::openPresetsFolderId)
            ++foldersItems;

    EXPECT_EQ (foldersItems, 1);

    // Next from the last preset wraps to the first instead of opening the folder
    overlaytest::RecordingLauncher launcher;
    const trellis::DesktopLauncher::ScopedReplacement useLauncher (launcher);
    box.selectItem (ComboboxSubmenu::maximumPresets);
    box.selectNext();
    EXPECT_EQ (box.getCurrentItemId(), 1);
    EXPECT_TRUE (launcher.folders.isEmpty());
}

TEST_F (ComboboxSubmenuTest, OpensItsMenuInsideTheWindowAndSurvivesItsOwnEnd)
{
    preset ("Bass/Deep Sub.brp");
    preset ("Bass/Wobble.brp");
    preset ("Leads/Screamer.brp");
    preset ("Ambient Wash.brp");
    preset ("Gentle Tremolo.brp");
    preset ("Wide Vibrato 2.brp");
    preset ("Wide Vibrato 10.brp");

    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (480, 300);
    window.setOpaque (true);

    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2c2c2d));
            g.setColour (juce::Colour (0xff232323));
            g.fillRoundedRectangle (139.0f, 9.0f, 238.0f, 29.0f, 3.0f);
        }
    } background;
    background.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (background);

    auto owned = std::make_unique<ComboboxSubmenu>();
    window.addAndMakeVisible (*owned);
    owned->setBounds (162, 10, 118, 25);
    owned->setCurrentPreset (path ("Gentle Tremolo.brp"), false, false);
    window.addToDesktop (0);
    window.setVisible (true);

    owned->showMenu();
    // the look-and-feel opens it as a child of the box's parent
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return window.getNumChildComponents() > 2; }));
    EXPECT_TRUE (describe (*owned).contains ("5 Gentle Tremolo *"));

    // (a virtual display without a window manager never gives the window the focus, and a
    // menu of a window without it closes itself soon: the picture is taken at once)
    overlaytest::savePicture (window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f), "preset-box-menu");

    // the menu's answer after the box's end is dropped
    owned.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (overlaytest::pumpUntil ([&] { return window.getNumChildComponents() == 1; })) << "the menu did not close";
    EXPECT_TRUE (overlaytest::deliverPostedMessages());
    window.setLookAndFeel (nullptr);
}

//==============================================================================
// A large tree: the walk is bounded, and a tree cut short is numbered the same every time.

TEST_F (ComboboxSubmenuTest, ALargeLinkedFolderIsCutAtItsDeepestLevelsAndTheFoldersBesideItAreListed)
{
    // "A library" sorts first and leads to a folder three levels deep; read level by level,
    // the bound falls inside its third level, after the presets folder's own sub-folders
    const auto library = outsideFolder ("Library");
    ASSERT_TRUE (library.getChildFile ("l1.brp").create());

    for (const auto* level : { "d1", "d2", "d3" })
    {
        ASSERT_TRUE (library.getChildFile (level).getChildFile (juce::String (level) + ".brp").create());

        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE (library.getChildFile (level).getChildFile ("deep").getChildFile ("f" + juce::String (i) + ".brp").create());
    }

    ASSERT_TRUE (library.createSymbolicLink (root.getChildFile ("A library"), true));
    preset ("Bass/b1.brp");
    preset ("Bass/b2.brp");
    preset ("Bass/Sub/s1.brp");
    preset ("r1.brp");

    // entries in reading order: the presets folder 3, Library 4, Bass 3, d1 d2 d3 2 each,
    // Sub 1 (17 so far), then d1/deep 10 (27); d2/deep would make 37
    PresetTree::Limits limits;
    limits.maximumEntries = 30;
    box.setScanLimits (limits);

    juce::StringArray tenPresets;

    for (int i = 0; i < 10; ++i)
        tenPresets.add ("      " + juce::String (i + 1) + " f" + juce::String (i));

    const auto expected = lines ({ "Library/", "  d1/", "    deep/" }) + "\n" + tenPresets.joinIntoString ("\n") + "\n"
                          + lines ({ "    11 d1",
                                     "  d2/", "    deep/", "      100000 Too many files to list (greyed)", "    12 d2",
                                     "  d3/", "    deep/", "      100000 Too many files to list (greyed)", "    13 d3",
                                     "  14 l1",
                                     "Bass/", "  Sub/", "    15 s1", "  16 b1", "  17 b2",
                                     "18 r1",
                                     "100000 Some folders are not listed in full (greyed)",
                                     "---", "99999 Open presets folder" });

    // an unchanged folder is cut in the same place, and numbered the same, every time
    for (int scan = 0; scan < 3; ++scan)
    {
        listAndWait();
        EXPECT_EQ (describe (box), expected) << "scan " << scan;
        EXPECT_EQ (box.getListingCut(), PresetTree::Cut::tooManyEntries);
    }

    // what was listed can be chosen, and the choice survives the next rebuild
    box.selectItem (15);
    EXPECT_EQ (box.getSelectedPath(), path ("Bass/Sub/s1.brp"));
    EXPECT_EQ (changesAfterPumping(), 1);
}

TEST_F (ComboboxSubmenuTest, FoldersBelowTheDepthBoundAreShownUnread)
{
    preset ("1/a.brp");
    preset ("1/2/b.brp");
    preset ("1/2/3/c.brp");
    preset ("1/2/3/4/d.brp");

    PresetTree::Limits limits;
    limits.maximumDepth = 2;
    box.setScanLimits (limits);
    listAndWait();

    EXPECT_EQ (describe (box), lines ({ "1/", "  2/", "    3/", "      100000 Nested too deeply to list (greyed)", "    1 b", "  2 a",
                                        "100000 Some folders are not listed in full (greyed)",
                                        "---", "99999 Open presets folder" }));
    EXPECT_EQ (box.getListingCut(), PresetTree::Cut::tooDeep);
}

TEST_F (ComboboxSubmenuTest, AScanOutOfTimeListsNothingItDidNotRead)
{
    preset ("a.brp");
    PresetTree::Limits limits;
    limits.maximumMilliseconds = 0;
    box.setScanLimits (limits);
    listAndWait();

    EXPECT_EQ (describe (box), lines ({ "100000 Too slow to read (greyed)", "---", "99999 Open presets folder" }));
    EXPECT_EQ (box.getNextItemId(), 1);
}

TEST_F (ComboboxSubmenuTest, ALinkToTheSystemsProgramFoldersIsCutShortAndNumberedTheSameEveryTime)
{
    // today's machines hold far more under /usr than the walk reads
    const auto probe = PresetTree::scan (juce::File ("/usr"), PresetTree::Limits {});

    if (probe.cut == PresetTree::Cut::none)
        GTEST_SKIP() << "/usr fits the bounds on this machine";

    ASSERT_TRUE (juce::File ("/usr").createSymbolicLink (root.getChildFile ("System"), true));
    preset ("Mine/m1.brp");
    preset ("Mine/m2.brp");

    listAndWait();
    const auto first = describe (box);
    EXPECT_EQ (box.getListingCut(), PresetTree::Cut::tooManyEntries);
    EXPECT_TRUE (first.contains ("100000 Some folders are not listed in full (greyed)"));
    EXPECT_TRUE (box.getPresetPaths().contains (path ("Mine/m1.brp")));
    EXPECT_TRUE (box.getPresetPaths().contains (path ("Mine/m2.brp")));

    listAndWait();
    EXPECT_TRUE (describe (box) == first) << "a second scan of the same tree numbered it differently";
}

//==============================================================================
// The list is read off the message thread: what the box does until it comes in.

TEST_F (ComboboxSubmenuTest, OpensWithoutTheListAndFindsTheShownPresetInItWhenItComes)
{
    preset ("a.brp");
    preset ("b.brp");
    preset ("c.brp");
    box.setListingWait (0);

    box.setCurrentPreset (path ("c.brp"), false, false);
    EXPECT_EQ (box.getLabel().getText(), "c");
    EXPECT_FALSE (box.isMenuBuilt());
    EXPECT_TRUE (box.isReadingList());

    // nothing to step through yet: Next is not acted on
    box.selectNext();
    EXPECT_EQ (changesAfterPumping(), 0);

    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return ! box.isReadingList(); }));
    EXPECT_EQ (box.getCurrentItemId(), 3);
    EXPECT_EQ (box.getSelectedPath(), path ("c.brp"));
    EXPECT_EQ (describe (box), lines ({ "1 a", "2 b", "3 c *", "---", "99999 Open presets folder" }));
}

TEST_F (ComboboxSubmenuTest, AStepWhileANewListIsReadUsesTheShownOneAndKeepsItsPreset)
{
    preset ("1.brp");
    preset ("2.brp");
    preset ("3.brp");
    box.setCurrentPreset (path ("1.brp"), false, false);
    ASSERT_EQ (box.getCurrentItemId(), 1);
    box.setListingWait (0);

    // a preset added meanwhile sorts first and moves every number up
    preset ("0.brp");
    box.selectNext();
    EXPECT_EQ (box.getSelectedPath(), path ("2.brp"));
    EXPECT_EQ (box.getLabel().getText(), "2");
    EXPECT_TRUE (box.isReadingList());
    EXPECT_EQ (changesAfterPumping(), 1);

    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return ! box.isReadingList(); }));
    EXPECT_EQ (box.getCurrentItemId(), 3);
    EXPECT_EQ (box.getSelectedPath(), path ("2.brp"));
}

TEST_F (ComboboxSubmenuTest, APresetSavedWhileTheListIsReadIsSelectedWhenItComes)
{
    preset ("a.brp");
    preset ("c.brp");
    box.setCurrentPreset (path ("c.brp"), false, false);
    box.setListingWait (0);

    // as after a save: the new file is shown at once and numbered when the list is in
    preset ("b.brp");
    box.setCurrentPreset (path ("b.brp"), false, true);
    EXPECT_EQ (box.getLabel().getText(), "b");
    EXPECT_EQ (box.getCurrentItemId(), 0);

    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return ! box.isReadingList(); }));
    EXPECT_EQ (box.getCurrentItemId(), 2);
    EXPECT_EQ (box.getSelectedPath(), path ("b.brp"));
    EXPECT_EQ (changesAfterPumping(), 0);
}

TEST_F (ComboboxSubmenuTest, NoPresetIsCurrentAfterAClearWhileTheListIsRead)
{
    preset ("a.brp");
    box.setCurrentPreset (path ("a.brp"), false, false);
    box.setListingWait (0);

    // saved, then deleted before the list that holds it comes in
    preset ("b.brp");
    box.setCurrentPreset (path ("b.brp"), false, true);
    box.clearCurrentPreset();

    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return ! box.isReadingList(); }));
    EXPECT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (box.getSelectedPath(), "");
}

//==============================================================================
// The order: deterministic and a strict weak ordering for every name a file system holds.

namespace
{
/** Creates a file whose name is any bytes at all. */
bool createRaw (const juce::File& folder, const std::string& name)
{
    const auto full = folder.getFullPathName().toStdString() + "/" + name;
    const auto handle = open (full.c_str(), O_CREAT | O_WRONLY, 0644);

    if (handle < 0)
        return false;

    close (handle);
    return true;
}
} // namespace

TEST_F (ComboboxSubmenuTest, ListsTextNamesInOneOrderEveryTimeAndLeavesOutNamesThatAreNot)
{
    // names that are not UTF-8 (Linux allows any bytes): the framework's text class misreads
    // them, past their end, and no path of it could open them
    const std::string notText[] = {
        "Caf\xe9.brp", "\xff\xfe.brp", "\x80 lone continuation.brp", "cut off \xe2\x99.brp",
        "overlong \xc0\xaf.brp", "surrogate \xed\xa0\x80.brp", "Pad \xf0.brp",
    };

    for (const auto& name : notText)
        ASSERT_TRUE (createRaw (root, name));

    ASSERT_EQ (mkdir ((root.getFullPathName().toStdString() + "/Folder \xf0\x9f").c_str(), 0755), 0);
    ASSERT_TRUE (createRaw (juce::File (root.getFullPathName() + "/Folder \xf0\x9f"), "inside.brp"));

    // names the natural order cannot tell apart, and digit runs longer than any integer
    for (const auto* name : { "pad.brp", "PAD.brp", "Pad.brp", "a  b.brp", "a b.brp", " a b.brp",
                              "Take 100000000000000000000000.brp", "Take 99999999999999999999999.brp",
                              "Take 099999999999999999999999.brp", "Take 2.brp" })
        ASSERT_TRUE (root.getChildFile (name).create()) << name;

    preset (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f Gott.brp"));

    const juce::StringArray expected (juce::Array<juce::String> {
        path (" a b.brp"), path ("a  b.brp"), path ("a b.brp"),
        path (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f Gott.brp")),
        path ("PAD.brp"), path ("Pad.brp"), path ("pad.brp"),
        path ("Take 099999999999999999999999.brp"), path ("Take 2.brp"),
        path ("Take 99999999999999999999999.brp"), path ("Take 100000000000000000000000.brp") });

    for (int scan = 0; scan < 5; ++scan)
    {
        listAndWait();
        EXPECT_EQ (box.getPresetPaths(), expected) << "scan " << scan;
        EXPECT_EQ (describe (box).upToFirstOccurrenceOf ("\n", false, false), "1  a b") << "scan " << scan;
    }
}

TEST (ComboboxSubmenuOrder, IsAStrictTotalOrderOverAwkwardNames)
{
    const std::string names[] = {
        "", " ", "  ", "\t", "a", "A", "b", "B", "a b", "a  b", "a\tb", " a b", "ab", "a-b", "a_b", "a.b", "a b c",
        "0", "00", "000", "01", "001", "010", "1", "1a", "1 a", "10", "2", "9", "09", "099", "99", "100",
        "x1", "x01", "x1y", "x10", "x9", "x 9", "x09",
        "99999999999999999999999", "100000000000000000000000", "0100000000000000000000000", "18446744073709551616",
        "18446744073709551615", "Preset 9", "preset 10", "Preset 010",
        "\xc3\xa9", "\xc3\x89", "e", "E", "f", "\xc3\x9f", "ss", "\xc5\xbf", "\xe2\x84\xaa", "k", "K",
        "\xf0\x9f\x8e\xb9", "\xf0\x90\x80\xb5", "\xf0\x90\x80\xb5" "5", "5",
        "\xe9", "\xff", "\xfe", "\x80", "\x80x", "\xe2\x99", "\xe2\x99x", "\xc0\xaf", "\xed\xa0\x80", "\xf0", "\xf4\x90\x80\x80",
        std::string ("\0", 1), std::string ("a\0b", 3), "a\xff", "A\xff", "a\xff" "1", "a1\xff",
    };

    const auto sign = [] (int v) { return (v > 0) - (v < 0); };
    std::vector<std::string> all (std::begin (names), std::end (names));

    for (const auto& a : all)
    {
        EXPECT_EQ (trellis::PresetNameOrder::compare (a, a), 0);

        for (const auto& b : all)
        {
            const auto ab = trellis::PresetNameOrder::compare (a, b);
            EXPECT_EQ (sign (ab), -sign (trellis::PresetNameOrder::compare (b, a))) << a << " / " << b;
            EXPECT_EQ (ab == 0, a == b) << a << " / " << b;

            const auto natural = trellis::PresetNameOrder::compareNatural (a, b);
            EXPECT_EQ (sign (natural), -sign (trellis::PresetNameOrder::compareNatural (b, a))) << a << " / " << b;

            // the tie-break only orders what the natural order leaves equal
            if (natural != 0)
            {
                EXPECT_EQ (sign (ab), sign (natural)) << a << " / " << b;
            }
        }
    }

    // transitivity of the order, and of the natural order's equivalence
    for (const auto& a : all)
        for (const auto& b : all)
            for (const auto& c : all)
            {
                if (trellis::PresetNameOrder::compare (a, b) < 0 && trellis::PresetNameOrder::compare (b, c) < 0)
                {
                    EXPECT_LT (trellis::PresetNameOrder::compare (a, c), 0) << a << " < " << b << " < " << c;
                }

                const auto ab = trellis::PresetNameOrder::compareNatural (a, b);
                const auto bc = trellis::PresetNameOrder::compareNatural (b, c);
                const auto ac = trellis::PresetNameOrder::compareNatural (a, c);

                if (ab <= 0 && bc <= 0)
                {
                    EXPECT_LE (ac, 0) << a << " <= " << b << " <= " << c;
                }

                if (ab == 0 && bc == 0)
                {
                    EXPECT_EQ (ac, 0) << a << " ~ " << b << " ~ " << c;
                }
            }
}

TEST (ComboboxSubmenuOrder, KeepsTheNaturalOrderOfOrdinaryNames)
{
    // the order users see today: Preset 9 before preset 10, case ignored, and the file name
    // compared with its extension, so "Wide.brp" follows "Wide Vibrato 2.brp"
    const char* ordered[] = {
        "!Intro", "(Drums)", "2nd Take", "10 Beat", "ambient 2", "Ambient 10", "Ambient", "bass lead", "Bass-Lead",
        "Bass", "Preset 010", "Preset 9", "preset 10", "Preset 10b", "Preset 11", "Wide Vibrato 2", "Wide Vibrato 10",
        "Wide",
    };

    const auto s = juce::String::charToString (juce::File::getSeparatorChar());

    for (size_t i = 0; i + 1 < std::size (ordered); ++i)
        EXPECT_LT (ComboboxSubmenu::compareByFileName (s + "x" + s + ordered[i] + ".brp", s + ordered[i + 1] + ".brp"), 0)
            << ordered[i] << " / " << ordered[i + 1];

    // wherever the framework's natural order tells two valid names apart, it is kept
    for (const auto* a : ordered)
        for (const auto* b : ordered)
        {
            const auto framework = (juce::String (a) + ".brp").compareNatural (juce::String (b) + ".brp", false);

            if (framework != 0)
            {
                EXPECT_EQ (ComboboxSubmenu::compareByFileName (juce::String (a) + ".brp", juce::String (b) + ".brp") < 0, framework < 0)
                    << a << " / " << b;
            }
        }

    // names it cannot tell apart get one order all the same, whatever the listing order
    EXPECT_NE (ComboboxSubmenu::compareByFileName ("Pad.brp", "pad.brp"), 0);
    EXPECT_NE (ComboboxSubmenu::compareByFileName ("a b.brp", "a  b.brp"), 0);
    EXPECT_LT (ComboboxSubmenu::compareByFileName (s + "z" + s + "Pad.brp", s + "a" + s + "pad.brp"), 0);
}

namespace
{
/** Presses the item of an open menu that shows this text, as a screen reader would. */
bool pressMenuItem (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                return handler->getActions().invoke (juce::AccessibilityActionType::press);

        if (pressMenuItem (*child, text))
            return true;
    }

    return false;
}
} // namespace

TEST_F (ComboboxSubmenuTest, AChoiceFromAMenuShownBeforeTheListChangedNamesThePresetTheUserSaw)
{
    preset ("b.brp");
    preset ("c.brp");

    // the editor's look-and-feel opens menus inside the box's parent
    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (300, 200);
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 118, 25);
    box.setCurrentPreset (path ("b.brp"), false, false);
    window.addToDesktop (0);
    window.setVisible (true);

    box.showMenu();
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return window.getNumChildComponents() > 1; }));

    // a preset added while the menu is open moves "c" from 2 to 3 (the list is waited for
    // here, so the open menu gets no time to close itself)
    preset ("a.brp");
    box.setListingWait (10000);
    box.rebuildMenu (false);
    ASSERT_EQ (box.getPresetPaths().size(), 3);

    ASSERT_TRUE (pressMenuItem (window, "c"));
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return counter.changes > 0; }));
    EXPECT_EQ (box.getSelectedPath(), path ("c.brp"));
    EXPECT_EQ (box.getCurrentItemId(), 3);
    window.removeChildComponent (&box);
    window.setLookAndFeel (nullptr);
}

TEST_F (ComboboxSubmenuTest, ShowsWhereAndWhyTheListIsCutShort)
{
    const auto library = outsideFolder ("Library");

    for (int bank = 1; bank <= 3; ++bank)
        for (int i = 1; i <= 12; ++i)
            ASSERT_TRUE (library.getChildFile ("Bank " + juce::String (bank)).getChildFile ("Sound " + juce::String (i) + ".brp").create());

    ASSERT_TRUE (library.createSymbolicLink (root.getChildFile ("Library"), true));
    preset ("Bass/Deep Sub.brp");
    preset ("Bass/Wobble.brp");
    preset ("Ambient Wash.brp");
    preset ("Gentle Tremolo.brp");

    // entries in reading order: the presets folder 4, Bass 2, Library 3, Bank 1 12 (21);
    // Bank 2 would make 33
    PresetTree::Limits limits;
    limits.maximumEntries = 25;
    box.setScanLimits (limits);

    trellis::TrellisLookAndFeel lookAndFeel;
    juce::Component window;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (720, 420);
    window.setOpaque (true);

    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2c2c2d)); }
    } background;
    background.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (background);
    window.addAndMakeVisible (box);
    box.setBounds (162, 10, 118, 25);
    box.setCurrentPreset (path ("Gentle Tremolo.brp"), false, false);
    window.addToDesktop (0);
    window.setVisible (true);

    juce::StringArray bankOne;

    for (int i = 1; i <= 12; ++i)
        bankOne.add ("    " + juce::String (i + 2) + " Sound " + juce::String (i));

    EXPECT_EQ (describe (box), lines ({ "Bass/", "  1 Deep Sub", "  2 Wobble", "Library/", "  Bank 1/" }) + "\n"
                                   + bankOne.joinIntoString ("\n") + "\n"
                                   + lines ({ "  Bank 2/", "    100000 Too many files to list (greyed)",
                                              "  Bank 3/", "    100000 Too many files to list (greyed)",
                                              "15 Ambient Wash", "16 Gentle Tremolo",
                                              "100000 Some folders are not listed in full (greyed)",
                                              "---", "99999 Open presets folder" }));

    box.showMenu();
    ASSERT_TRUE (overlaytest::pumpUntil ([&] { return window.getNumChildComponents() > 2; }));
    ASSERT_TRUE (pressMenuItem (window, "Library"));
    ASSERT_TRUE (pressMenuItem (window, "Bank 2"));

    // a note can be read but not chosen
    EXPECT_FALSE (pressMenuItem (window, "Too many files to list"));

    // (taken at once: on a virtual display the menu soon closes itself)
    overlaytest::savePicture (window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f), "preset-box-cut-short");

    // the background and the box stay
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (overlaytest::pumpUntil ([&] { return window.getNumChildComponents() == 2; })) << "the menu did not close";
    EXPECT_EQ (changesAfterPumping(), 0);
    window.removeChildComponent (&box);
    window.setLookAndFeel (nullptr);
}
