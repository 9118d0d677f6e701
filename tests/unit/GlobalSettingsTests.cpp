/*
 * Runs the settings store against real files in a temporary data tree, covering where the files
 * lie, how attribute texts turn into flags and numbers, the text a save produces, and what happens
 * when a file can't be read or written. The store keeps one element in memory for the plug-in-wide
 * file and one for the maker-wide file. A getter loads the file when needed, a setter changes
 * memory alone, and a save writes the element out. A change therefore goes reload, set, save, and
 * most checks on a save read the result back through a second store or as raw bytes.
 */
#include "trellis/audio/GlobalSettings.h"

#include "tests/unit/FileSizeLimitedChild.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class GlobalSettingsTest : public testing::Test
{
protected:
    // The folders are made first because a fresh data tree holds none. A failed ASSERT here
    // returns from this helper alone, so the calling test still goes on to its own checks.
    void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // The attributes go into the markup as they stand, so the caller must escape quotes and
    // special characters.
    void writePluginFile (const juce::String& attributes)
    {
        writeFile (home.getPluginSettingsFile(), "<PlinthVanta_GLOBAL_SETTINGS " + attributes + "/>");
    }

    // Declared before the store, so the data tree is in place before the store is built and
    // outlives it.
    ScopedDataHome home;
    GlobalSettings settings;
};

TEST_F (GlobalSettingsTest, FoldersFollowTheDataTree)
{
    const auto maker = home.getMakerFolder();

    EXPECT_EQ (settings.getDataFolder(), maker);
    EXPECT_EQ (settings.getSettingsFolder(), maker.getChildFile ("Settings"));
    EXPECT_EQ (settings.getTempFolder(), maker.getChildFile ("Temp"));
    EXPECT_EQ (settings.getNewsFolder(), maker.getChildFile ("Temp/News"));
    EXPECT_EQ (settings.getPresetsFolder(), maker.getChildFile ("Presets/PlinthVanta"));
    EXPECT_EQ (settings.getMakerSettingsFile(), maker.getChildFile ("Settings/Brightmoss.brs"));
    EXPECT_EQ (settings.getPluginSettingsFile(), maker.getChildFile ("Settings/PlinthVanta.brs"));
    EXPECT_EQ (settings.getNewsFile(), maker.getChildFile ("Temp/News/PlinthVanta.brn"));

    // The getter calls above made these folders, so this loop has to come after them.
    for (const auto* sub : { "Settings", "Temp/News", "Presets/PlinthVanta" })
        EXPECT_TRUE (maker.getChildFile (sub).isDirectory()) << sub;

    // Asking for the news file's path makes its folder but not the file itself.
    EXPECT_FALSE (settings.getNewsFile().exists());
}

TEST_F (GlobalSettingsTest, FirstStartCreatesEmptyFilesAndReadsDefaults)
{
    // The fixture's store exists already at this point, which shows that building one touches
    // nothing on disk. The first read below does.
    EXPECT_FALSE (home.getMakerFolder().exists());

    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("WindowSize", 1.0), 1.0);
    EXPECT_TRUE (settings.getPluginBool ("Animation", true));
    EXPECT_FALSE (settings.getMakerBool ("BM-LHMouse", false));
    EXPECT_TRUE (settings.getMakerBool ("BM-pn1", true));

    for (const auto& file : { home.getPluginSettingsFile(), home.getMakerSettingsFile() })
    {
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_EQ (file.getSize(), 0);
    }

    // A file of zero length gives an element without attributes under the file's own default tag,
    // so later sets have somewhere to go.
    EXPECT_EQ (settings.reloadPluginSettings()->getTagName(), "PlinthVanta_GLOBAL_SETTINGS");
    EXPECT_EQ (settings.reloadMakerSettings()->getTagName(), "BRIGHTMOSS_GLOBAL_SETTINGS");
}

TEST_F (GlobalSettingsTest, FlagTexts)
{
    // Leading spaces and case don't matter. "2" counts as false although it is a number other than
    // zero.
    const std::pair<const char*, bool> cases[] = {
        { " yes", true }, { " TRUE", true }, { " 1", true }, { " t", true }, { "Y", true },
        { "no", false }, { "0", false }, { "false", false }, { "", false }, { "2", false },
    };

    juce::XmlElement element ("BRIGHTMOSS_GLOBAL_SETTINGS");

    for (size_t i = 0; i < std::size (cases); ++i)
        element.setAttribute ("F" + juce::String (i), cases[i].first);

    // Both files get the same element, so the plug-in-wide one is also read under a root tag that
    // isn't its own.
    writeFile (home.getMakerSettingsFile(), element.toString());
    writeFile (home.getPluginSettingsFile(), element.toString());

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto key = "F" + juce::String (i);
        // The default passed is the opposite of the expected value, so a getter that fell back to
        // it would fail. For "2", the default is true and false is expected.
        EXPECT_EQ (settings.getMakerBool (key, ! cases[i].second), cases[i].second) << '"' << cases[i].first << '"';
        EXPECT_EQ (settings.getPluginBool (key, ! cases[i].second), cases[i].second) << '"' << cases[i].first << '"';
    }
}

TEST_F (GlobalSettingsTest, DoubleTexts)
{
    // The default stands in for a missing attribute only. Text that is there but holds no number
    // reads as 0, a number with trailing letters reads up to them ("0.1x" gives 0.1), "nan"
    // becomes 0, and an infinity passes through unchanged.
    writePluginFile ("A=\"3.5\" B=\"0.1x\" C=\"abc\" D=\"nan\" E=\"-inf\" F=\"\"");

    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("A", 1.0), 3.5);
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("B", 1.0), 0.1);
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("C", 1.0), 0.0);
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("D", 1.0), 0.0);
    EXPECT_EQ (settings.getPluginDouble ("E", 1.0), -std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("F", 1.0), 0.0);
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("Missing", 0.25), 0.25);
}

TEST_F (GlobalSettingsTest, ValuesAreWrittenAsTheirTexts)
{
    settings.reloadPluginSettings();
    settings.setPluginDouble ("WindowSize", 1.0);
    // The float 0.1f widened to double is 0.100000001490116119..., and the text expected below is
    // that value at 16 significant digits, not the short "0.1".
    settings.setPluginDouble ("Brightness", (double) 0.1f);
    settings.setPluginInt ("Animation", 1);
    ASSERT_TRUE (settings.savePluginSettings());

    // A second store has nothing in memory, so what it returns must come from the file.
    GlobalSettings other;
    auto* element = other.reloadPluginSettings();
    EXPECT_EQ (element->getStringAttribute ("WindowSize"), "1.0");
    EXPECT_EQ (element->getStringAttribute ("Animation"), "1");
    EXPECT_EQ (element->getStringAttribute ("Brightness"), "0.1000000014901161");
}

TEST_F (GlobalSettingsTest, FilesAreWrittenSortedInTheTextFormat)
{
    settings.reloadPluginSettings();

    // The keys are set in reverse alphabetical order, so a writer that kept the order of setting
    // would fail the check below.
    for (const auto* key : { "WindowSize", "DisableSidechain", "Contrast", "Brightness", "Animation" })
        settings.setPluginInt (key, 0);

    ASSERT_TRUE (settings.savePluginSettings());

    const auto text = home.getPluginSettingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n"));
    // With each CRLF pair taken out, a newline still there would be a line that ended in a bare
    // LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    auto previous = -1;

    for (const auto* key : { "Animation", "Brightness", "Contrast", "DisableSidechain", "WindowSize" })
    {
        // A missing key gives -1, which is not greater than any earlier position, so this check
        // also proves that the key was written.
        const auto position = text.indexOf (juce::String (key) + "=");
        EXPECT_GT (position, previous) << key;
        previous = position;
    }

    // 5 attributes do not fit one line of 60: the writer wraps between them
    juce::StringArray lines;
    // Each character of "\r\n" splits on its own, so a CRLF yields an empty token that has to be
    // dropped before counting. More than two lines means the declaration plus an element spread
    // over at least two.
    lines.addTokens (text, "\r\n", "");
    lines.removeEmptyStrings();
    EXPECT_GT (lines.size(), 2);

    settings.reloadMakerSettings();
    settings.setMakerInt ("BM-pn1", 1);
    settings.setMakerInt ("BM-LHMouse", 0);
    settings.setMakerInt ("BM-AccelerateGUI", 1);
    settings.saveMakerSettings();

    const auto makerText = home.getMakerSettingsFile().loadFileAsString();
    EXPECT_LT (makerText.indexOf ("BM-AccelerateGUI"), makerText.indexOf ("BM-LHMouse"));
    EXPECT_LT (makerText.indexOf ("BM-LHMouse"), makerText.indexOf ("BM-pn1"));
}

TEST_F (GlobalSettingsTest, SortingIgnoresCaseAndDropsChildren)
{
    juce::XmlElement source ("X");
    source.setAttribute ("b", "2");
    source.setAttribute ("Ab", "3");
    // Sorting by character code would give Ab, C, a, b, because capitals come first. Ignoring case
    // gives a, Ab, b, C.
    source.setAttribute ("a", "1");
    source.setAttribute ("C", "4");
    source.createNewChildElement ("Child");
    source.addTextElement ("text");

    const auto sorted = GlobalSettings::sortAttributesByName (source);
    ASSERT_EQ (sorted->getNumAttributes(), 4);

    const juce::StringArray expected { "a", "Ab", "b", "C" };

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (sorted->getAttributeName (i), expected[i]);
        // Looks each value up by name, so a sort that moved names without their values would fail.
        EXPECT_EQ (sorted->getStringAttribute (expected[i]), source.getStringAttribute (expected[i]));
    }

    EXPECT_EQ (sorted->getNumChildElements(), 0);
    EXPECT_EQ (sorted->getTagName(), "X");
}

TEST_F (GlobalSettingsTest, SortingKeepsEveryValueAndTheFirstOfARepeatedName)
{
    // The text has five attributes and four remain, as the second "a" is dropped. "A" and "B" are
    // names of their own, and each follows its lower-case twin as it does in the source. The
    // explicit UTF-8 pointer is needed because a juce::String built from a plain char pointer
    // expects ASCII.
    const auto source = juce::parseXML (juce::String (juce::CharPointer_UTF8 (
        "<X b=\"1\" a=\"q&quot;&lt;&gt;&amp;&#10;&#13;&#9;&#1; caf\xc3\xa9 \xf0\x9f\x98\x80\" B=\"2\" a=\"second\" A=\"3\"/>")));
    ASSERT_NE (source, nullptr);

    const auto sorted = GlobalSettings::sortAttributesByName (*source);
    ASSERT_EQ (sorted->getNumAttributes(), 4);

    const std::pair<const char*, juce::String> expected[] = {
        { "a", source->getStringAttribute ("a") }, { "A", "3" }, { "b", "1" }, { "B", "2" },
    };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sorted->getAttributeName (i), expected[i].first);
        EXPECT_EQ (sorted->getAttributeValue (i), expected[i].second) << expected[i].first;
    }

    // Counts characters, not bytes: the five named or literal ones q, quote, <, > and &, four
    // control characters, then " café " and the emoji make 5 + 4 + 6 + 1 = 16.
    EXPECT_EQ (sorted->getStringAttribute ("a").length(), 16);

    // a key that is no XML name, set in the program, is kept too
    settings.setPluginInt ("two words", 1);
    settings.setPluginInt ("Animation", 0);
    EXPECT_TRUE (settings.getPluginBool ("two words", false));
    // Reloading replaces the element in memory with what the file holds. Neither key was saved, so
    // both are gone, which is why a reload must come before a set and not between the set and the
    // save.
    EXPECT_EQ (settings.reloadPluginSettings()->getNumAttributes(), 0);
}

TEST_F (GlobalSettingsTest, ChildrenAreLostAndAForeignTagKeptAtTheNextSave)
{
    writeFile (home.getPluginSettingsFile(), "<OTHER_ROOT WindowSize=\"1.5\"><Child a=\"1\"/></OTHER_ROOT>");

    // This read loads the file, so the set and save below carry WindowSize along without a reload
    // of their own.
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("WindowSize", 1.0), 1.5);
    settings.setPluginInt ("Animation", 0);
    ASSERT_TRUE (settings.savePluginSettings());

    const auto saved = juce::parseXML (home.getPluginSettingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "OTHER_ROOT");
    EXPECT_EQ (saved->getNumChildElements(), 0);
    EXPECT_EQ (saved->getStringAttribute ("WindowSize"), "1.5");
}

TEST_F (GlobalSettingsTest, FilesThatHoldNothingGiveDefaultsAndTheNextSaveWritesThem)
{
    const char* const contents[] = { "", "\xef\xbb\xbf", " \r\n\t" };

    for (const auto* content : contents)
    {
        home.getSettingsFolder().createDirectory();
        ASSERT_TRUE (home.getPluginSettingsFile().create());
        // Empty content is left as create() made it, because replaceWithData with zero bytes
        // deletes the file. It must therefore come before the contents whose rounds leave a saved
        // file behind.
        ASSERT_TRUE (std::strlen (content) == 0 || home.getPluginSettingsFile().replaceWithData (content, std::strlen (content)));

        GlobalSettings store;
        EXPECT_DOUBLE_EQ (store.getPluginDouble ("WindowSize", 1.0), 1.0) << content;
        EXPECT_EQ (store.reloadPluginSettings()->getTagName(), "PlinthVanta_GLOBAL_SETTINGS");

        store.setPluginDouble ("WindowSize", 1.5);
        ASSERT_TRUE (store.savePluginSettings());

        GlobalSettings reader;
        EXPECT_DOUBLE_EQ (reader.getPluginDouble ("WindowSize", 1.0), 1.5) << content;
    }
}

// What a file held that the store could not read whole stays in it: the maker-wide file
// carries the maker's other products' settings too.
TEST_F (GlobalSettingsTest, AFileThatCannotBeReadWholeIsNeverReplaced)
{
    // Keys this plug-in doesn't use stand beside one it does, so a save that replaced the file
    // would lose them.
    const juce::String others { R"(BM-pn1="0" Other-Product-Size="2.0" Other-Product-Theme="dark")" };
    const auto element = "<BRIGHTMOSS_GLOBAL_SETTINGS " + others + "/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool readsTheNotificationsOff; // as far as the file can be read
    };

    // Raw bytes without the terminating zero, since a juce::String could hold neither a zero byte
    // nor a file compared byte for byte.
    auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    auto withZero = bytesOf (element);
    // The opening tag name and its space take 28 bytes, so offset 30 puts the zero inside the
    // first attribute's name, between "BM" and "-pn1".
    withZero.insert ("\0", 1, 30);

    // Only the file cut after a complete attribute still yields BM-pn1; the others give the
    // default. The last two are well-formed and stand out by size alone: 300 child tags, and a
    // comment of 300 * 1024 = 307200 characters.
    const std::vector<Case> cases {
        { "an entity the guarded parser refuses", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1=\"0\" Name=\"a&nbsp;b\"/>"), false },
        { "an instruction inside", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS " + others + "><?x?>a</BRIGHTMOSS_GLOBAL_SETTINGS>"), false },
        { "cut after an attribute", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1=\"0\" Other-Product-Size=\"2.0\""), true },
        { "cut inside a value", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1=\"0\" Other-Product-Size=\"2."), false },
        { "cut inside the content", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1=\"0\"><Child/>"), false },
        { "not markup", bytesOf ("BM-pn1=0"), false },
        { "a zero byte", withZero, false },
        { "too many tags", bytesOf ("<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1=\"0\">" + juce::String::repeatedString ("<a/>", 300) + "</BRIGHTMOSS_GLOBAL_SETTINGS>"), false },
        { "longer than any settings file", bytesOf (element + "<!--" + juce::String::repeatedString ("x", 300 * 1024) + "-->"), false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (home.getMakerSettingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (home.getMakerSettingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // the notifications toggle: reload, set, save
        GlobalSettings store;
        // The default is true, so false can only come from the part of the file that was read.
        EXPECT_EQ (store.getMakerBool ("BM-pn1", true), ! c.readsTheNotificationsOff) << c.name;
        store.reloadMakerSettings();
        store.setMakerInt ("BM-LHMouse", 1);
        store.saveMakerSettings();

        // The maker save's result isn't looked at here; the unchanged bytes are the proof that it
        // wrote nothing.
        juce::MemoryBlock after;
        ASSERT_TRUE (home.getMakerSettingsFile().loadFileAsData (after));
        EXPECT_TRUE (after == c.bytes) << c.name;

        // the change is kept in memory
        EXPECT_TRUE (store.getMakerBool ("BM-LHMouse", false)) << c.name;

        // the plug-in-wide file alike, whose save reports that it wrote nothing
        ASSERT_TRUE (home.getPluginSettingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        store.reloadPluginSettings();
        store.setPluginDouble ("WindowSize", 1.5);
        EXPECT_FALSE (store.savePluginSettings()) << c.name;
        juce::MemoryBlock pluginAfter;
        ASSERT_TRUE (home.getPluginSettingsFile().loadFileAsData (pluginAfter));
        EXPECT_TRUE (pluginAfter == c.bytes) << c.name;
        EXPECT_DOUBLE_EQ (store.getPluginDouble ("WindowSize", 1.0), 1.5) << c.name;
    }

    // After all the rounds only the two settings files remain, so the refused saves left no
    // temporary or backup file beside them.
    EXPECT_EQ (home.getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F (GlobalSettingsTest, AFolderInPlaceOfTheFileGivesDefaultsAndIsLeftAlone)
{
    // Making a folder below the settings file's path turns that path itself into a folder, and one
    // that isn't empty.
    ASSERT_TRUE (home.getPluginSettingsFile().getChildFile ("inside").createDirectory());

    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("WindowSize", 1.0), 1.0);
    settings.setPluginDouble ("WindowSize", 2.0);

    EXPECT_FALSE (settings.savePluginSettings());
    EXPECT_TRUE (home.getPluginSettingsFile().getChildFile ("inside").isDirectory());
    // A failed save doesn't undo the set: the value stays in memory for this store.
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("WindowSize", 1.0), 2.0);

    // no temporary file left behind beside it
    EXPECT_EQ (home.getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (GlobalSettingsTest, AnUnreadableFileGivesDefaults)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";

    writePluginFile ("WindowSize=\"1.5\"");
    const auto size = home.getPluginSettingsFile().getSize();
    // Takes away reading and writing, but the folder stays writable, so a new file could still be
    // renamed over this one. Keeping the old content is therefore up to the store, not the
    // permissions.
    chmod (home.getPluginSettingsFile().getFullPathName().toRawUTF8(), 0);

    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("WindowSize", 1.0), 1.0);

    // and what it holds is not replaced by the change alone
    settings.setPluginInt ("Animation", 0);
    EXPECT_FALSE (settings.savePluginSettings());
    // The size can be had without read permission, unlike the content.
    EXPECT_EQ (home.getPluginSettingsFile().getSize(), size);
}

TEST_F (GlobalSettingsTest, ASaveCutShortByTheDiskKeepsTheOldFiles)
{
    writePluginFile ("Animation=\"0\" Brightness=\"0.25\" Contrast=\"-0.25\" WindowSize=\"1.5\"");
    writeFile (home.getMakerSettingsFile(), "<BRIGHTMOSS_GLOBAL_SETTINGS BM-LHMouse=\"1\" Other-Product-Key=\"kept\" Another-One=\"kept too\"/>");

    const auto pluginBefore = home.getPluginSettingsFile().loadFileAsString();
    const auto makerBefore = home.getMakerSettingsFile().loadFileAsString();

    // The limit binds a whole process and can't be raised again without privileges, so the saves
    // run in a child. The XML declaration with its line end takes 40 bytes, so 60 run out within
    // the root tag's name, before any attribute. With the signal ignored, the write fails and the
    // child lives to report it.
    const auto result = runWithFileSizeLimit (60, true, [this]
    {
        settings.reloadPluginSettings();
        settings.setPluginInt ("DisableSidechain", 1);
        settings.reloadMakerSettings();
        settings.setMakerInt ("BM-AccelerateGUI", 1);
        settings.saveMakerSettings();
        // The child's memory is lost when it exits; only this exit code and the files reach the
        // parent. 0 means that the save admitted its failure.
        return settings.savePluginSettings() ? 1 : 0;
    });

    EXPECT_EQ (result, 0) << "the save reported success";
    EXPECT_EQ (home.getPluginSettingsFile().loadFileAsString(), pluginBefore);
    EXPECT_EQ (home.getMakerSettingsFile().loadFileAsString(), makerBefore);
    EXPECT_EQ (home.getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F (GlobalSettingsTest, TwoInstancesSavingDifferentKeysKeepBoth)
{
    GlobalSettings first, second;

    // Both stores load before either saves, so each starts with a copy that lacks the other's key.
    first.reloadPluginSettings();
    second.reloadPluginSettings();

    first.reloadPluginSettings();
    first.setPluginInt ("Animation", 0);
    ASSERT_TRUE (first.savePluginSettings());

    // The copy in second dates from before first's save and has no Animation. Reloading takes that
    // key in, so the save below writes both.
    second.reloadPluginSettings();
    second.setPluginDouble ("WindowSize", 1.5);
    ASSERT_TRUE (second.savePluginSettings());

    GlobalSettings reader;
    // The default is true, so false shows that first's change outlived second's save.
    EXPECT_FALSE (reader.getPluginBool ("Animation", true));
    EXPECT_DOUBLE_EQ (reader.getPluginDouble ("WindowSize", 1.0), 1.5);
}

TEST_F (GlobalSettingsTest, ALinkedDataFolderResolvesToItsTarget)
{
    const auto target = home.getRoot().getChildFile ("elsewhere");
    ASSERT_TRUE (target.createDirectory());
    // Makes the link at the maker folder's path, pointing to target. The false forbids
    // overwriting, so this must run before the store creates a real folder there.
    ASSERT_TRUE (target.createSymbolicLink (home.getMakerFolder(), false));

    EXPECT_EQ (settings.getDataFolder(), target);
    EXPECT_EQ (settings.getSettingsFolder(), target.getChildFile ("Settings"));
    EXPECT_TRUE (target.getChildFile ("Settings").isDirectory());
}

TEST_F (GlobalSettingsTest, ReferencesToOtherFilesAreNotFollowed)
{
    const auto secret = home.getRoot().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("0.75"));

    // The entity names a file whose text is a valid number, so a parser that followed it would
    // give a WindowSize of 0.75.
    writeFile (home.getPluginSettingsFile(),
               "<!DOCTYPE PlinthVanta_GLOBAL_SETTINGS [<!ENTITY s SYSTEM \"" + secret.getFullPathName() + "\">]>"
               "<PlinthVanta_GLOBAL_SETTINGS WindowSize=\"&s;\"/>");

    // Rules out just the other file's value; whether the store gives its default or 0 is left
    // open.
    EXPECT_NE (settings.getPluginDouble ("WindowSize", 1.0), 0.75);
}
} // namespace
