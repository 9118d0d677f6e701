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

    const auto folder = scratch.folder.getChildFile ("A folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto refused = trash.moveToTrash (folder);
    EXPECT_EQ (refused.outcome, Outcome::failed);
    EXPECT_TRUE (refused.error.contains ("is a folder")) << refused.error;
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_EQ (trash.moveToTrash (scratch.folder.getChildFile ("Never there")).outcome, Outcome::nothingToMove);
    EXPECT_EQ (trash.moveToTrash (juce::File()).outcome, Outcome::nothingToMove);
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
