// The Windows sides of the framework's ways to the system, compiled into the host and run
// under Wine: the data folder's shell query, the recycle bin, the file writer and reader.

#include "trellis/audio/AtomicFileWriter.h"
#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/DataFolder.h"
#include "trellis/gui/FileTrash.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

namespace
{
/** A file in a folder of its own under the system's temporary folder, removed at the end. */
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("plinth-trash-test", {}, false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name, const juce::String& content) const
    {
        auto child = folder.getChildFile (name);
        child.replaceWithText (content);
        return child;
    }

    const juce::File folder;
};

/** Where Wine keeps the prefix's recycle bin: the freedesktop trash of the home that
    run-under-wine.sh gives the prefix, seen through Wine's drive for the root folder. */
juce::File wineRecycleBin()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (! dataHome.startsWithChar ('/'))
        return {};

    return juce::File ("Z:" + dataHome.replaceCharacter ('/', '\\')).getChildFile ("Trash");
}

/** Puts a file where the recycle bin's folder was, so that no file can be recycled, and
    puts the folder back at the end. */
class RecycleBinTakenAway
{
public:
    explicit RecycleBinTakenAway (const juce::File& binToHide) : bin (binToHide), kept (bin.getSiblingFile ("Trash.kept"))
    {
        kept.deleteRecursively();
        moved = bin.moveFileTo (kept) && bin.replaceWithText ("no recycle bin here");
    }

    ~RecycleBinTakenAway()
    {
        bin.deleteFile();
        kept.moveFileTo (bin);
    }

    const juce::File bin, kept;
    bool moved = false;
};
} // namespace

TEST (WindowsDataFolder, IsTheShellsCommonDocumentsFolder)
{
    WCHAR buffer[MAX_PATH + 1] = {};
    ASSERT_TRUE (SHGetSpecialFolderPathW (nullptr, buffer, CSIDL_COMMON_DOCUMENTS, FALSE));

    const auto path = DataFolder::getCommonDocumentsPath();
    EXPECT_EQ (path, juce::File (juce::String (buffer)).getFullPathName());
    EXPECT_TRUE (juce::File (path).isDirectory()) << path;
    // a drive letter, not a path relative to the current drive
    EXPECT_EQ (path.substring (1, 3), ":\\") << path;
}

TEST (WindowsFileTrash, MovesAFileToTheRecycleBinAndLeavesFoldersAndMissingFilesAlone)
{
    using Outcome = trellis::FileTrash::Outcome;
    auto& trash = trellis::FileTrash::getSystemInstance();
    const ScratchFolder scratch;

    const auto preset = scratch.file ("Deleted preset", "a preset");
    const auto moved = trash.moveToTrash (preset);
    EXPECT_EQ (moved.outcome, Outcome::moved) << moved.error;
    EXPECT_FALSE (preset.exists());

    // recycled with undo: it is in the recycle bin, whole
    if (const auto bin = wineRecycleBin(); bin.isDirectory())
    {
        EXPECT_EQ (bin.getChildFile ("files").getChildFile ("Deleted preset").loadFileAsString(), "a preset");
    }

    const auto folder = scratch.folder.getChildFile ("A folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto refused = trash.moveToTrash (folder);
    EXPECT_EQ (refused.outcome, Outcome::failed);
    EXPECT_TRUE (refused.error.contains ("is a folder")) << refused.error;
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_EQ (trash.moveToTrash (scratch.folder.getChildFile ("Never there")).outcome, Outcome::nothingToMove);
    EXPECT_EQ (trash.moveToTrash (juce::File()).outcome, Outcome::nothingToMove);
}

TEST (WindowsFileTrash, LeavesAFileTheRecycleBinCannotTakeWhereItIsAndSaysSo)
{
    const auto bin = wineRecycleBin();

    if (! bin.isDirectory())
        GTEST_SKIP() << "no Wine recycle bin to take away here";

    const ScratchFolder scratch;
    const auto preset = scratch.file ("Kept preset.brp", "a preset");
    // the bin starts in use, so the shell has looked it up before it goes
    ASSERT_EQ (trellis::FileTrash::getSystemInstance().moveToTrash (scratch.file ("First.brp", "x")).outcome,
               trellis::FileTrash::Outcome::moved);

    const RecycleBinTakenAway noBin (bin);
    ASSERT_TRUE (noBin.moved);

    // Wine's shell answers success and leaves the file; the framework's own call took that
    // for a file in the recycle bin
    const auto result = trellis::FileTrash::getSystemInstance().moveToTrash (preset);
    EXPECT_EQ (result.outcome, trellis::FileTrash::Outcome::failed);
    EXPECT_TRUE (result.error.contains ("left where it is")) << result.error;
    EXPECT_EQ (preset.loadFileAsString(), "a preset");
}

TEST (WindowsAtomicFileWriter, ReplacesAFileAndKeepsItWhenTheDiskStopsShort)
{
    const ScratchFolder scratch;
    const auto target = scratch.file ("Kept.brp", "old preset");

    const auto written = AtomicFileWriter::replaceWithText (target, "the new preset");
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "the new preset");

    {
        const AtomicFileWriter::ScopedWriteLimitForTesting limit (4);
        EXPECT_TRUE (AtomicFileWriter::replaceWithText (target, "a third preset").failed());
    }

    EXPECT_EQ (target.loadFileAsString(), "the new preset");

    const auto folder = scratch.folder.getChildFile ("Folder.brp");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (AtomicFileWriter::replaceWithText (folder, "x").failed());
    EXPECT_TRUE (folder.isDirectory());

    // nothing but the two is left in the folder: no temporary file
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST (WindowsBoundedFileReader, ReadsOnlyARegularFileWithinTheBound)
{
    using Outcome = BoundedFileReader::Outcome;
    const ScratchFolder scratch;
    const auto file = scratch.file ("Settings.brs", "<a/>");

    const auto result = BoundedFileReader::read (file, 4);
    ASSERT_EQ (result.outcome, Outcome::read);
    EXPECT_EQ (result.data, juce::MemoryBlock ("<a/>", 4));

    EXPECT_EQ (BoundedFileReader::read (file, 3).outcome, Outcome::tooLarge);
    EXPECT_EQ (BoundedFileReader::read (scratch.folder, 100).outcome, Outcome::notRegular);
    EXPECT_EQ (BoundedFileReader::read (scratch.folder.getChildFile ("Missing.brs"), 100).outcome, Outcome::missing);
    EXPECT_EQ (BoundedFileReader::read (scratch.folder.getChildFile ("Missing/Below.brs"), 100).outcome, Outcome::missing);
}
