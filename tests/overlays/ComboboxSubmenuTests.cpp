#include "OverlayTestSupport.h"

#include "trellis/audio/GlobalSettings.h"
#include "trellis/gui/ComboboxSubmenu.h"
#include "trellis/gui/PresetNameOrder.h"
#include "trellis/gui/TrellisLookAndFeel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using trellis::ComboboxSubmenu;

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
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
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
    }

    juce::File preset (const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<preset/>")) << relativePath;
        return file;
    }

    juce::String path (const juce::String& relativePath) { return root.getChildFile (relativePath).getFullPathName(); }

    /** The change messages so far; each step is pumped on its own, since the broadcaster
        folds messages that have not been delivered yet into one. */
    int changesAfterPumping()
    {
        overlaytest::pumpMessages (30);
        return counter.changes;
    }

    juce::File root { GlobalSettings().getPresetsFolder() };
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

    box.rebuildMenu (false);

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
    overlaytest::pumpMessages (100);
    EXPECT_EQ (window.getNumChildComponents(), 1);
    window.setLookAndFeel (nullptr);
}

//==============================================================================
// The order: deterministic and a strict weak ordering for every name a file system holds.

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
