#include "trellis/audio/AtomicFileWriter.h"

#include "tests/unit/FileSizeLimitedChild.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class AtomicFileWriterTest : public testing::Test
{
protected:
    ~AtomicFileWriterTest() override { folder.deleteRecursively(); }

    juce::File fileWith (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (child.getFileName());

        names.sort (false);
        return names;
    }

    static juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    const juce::String oldText { juce::String::repeatedString ("old preset ", 30) };
    const juce::String newText { juce::String::repeatedString ("the new, longer preset ", 30) };

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("plinth-writer-" + juce::Uuid().toString()) };
    bool made = folder.createDirectory().wasOk();
};

TEST_F (AtomicFileWriterTest, ReplacesAFileWithExactlyTheBytesAndKeepsItsPermissions)
{
    const auto target = fileWith ("A.brp", oldText);
    chmod (target.getFullPathName().toRawUTF8(), 0640);

    const char bytes[] = "line\r\nwith \0 a zero byte";
    const auto result = AtomicFileWriter::replaceWithData (target, bytes, sizeof (bytes));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (contentsOf (target), juce::MemoryBlock (bytes, sizeof (bytes)));
    EXPECT_EQ (namesInFolder(), juce::StringArray ({ "A.brp" }));

    struct stat info {};
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // a new file, and an empty one
    const auto fresh = folder.getChildFile ("B.brs");
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (fresh, newText).wasOk());
    EXPECT_EQ (fresh.loadFileAsString(), newText);
    ASSERT_TRUE (AtomicFileWriter::replaceWithData (fresh, nullptr, 0).wasOk());
    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_EQ (fresh.getSize(), 0);
}

TEST_F (AtomicFileWriterTest, WritesThatStoreLessThanAskedAreRetriedToTheEnd)
{
    const auto target = fileWith ("A.brp", oldText);
    const AtomicFileWriter::ScopedWriteLimitForTesting limit (-1, 7);

    ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, newText).wasOk());
    EXPECT_EQ (target.loadFileAsString(), newText);
}

TEST_F (AtomicFileWriterTest, ADiskThatStopsShortLeavesTheOldFileAndReportsFailure)
{
    const auto target = fileWith ("A.brp", oldText);
    const auto before = contentsOf (target);
    const auto size = (juce::int64) newText.getNumBytesAsUTF8();

    for (const auto capacity : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 100, size - 1 })
    {
        for (const size_t perWrite : { (size_t) 0, (size_t) 16 })
        {
            const AtomicFileWriter::ScopedWriteLimitForTesting limit (capacity, perWrite);
            const auto result = AtomicFileWriter::replaceWithText (target, newText);

            EXPECT_TRUE (result.failed()) << capacity;
            EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
            EXPECT_EQ (contentsOf (target), before) << capacity;
            EXPECT_EQ (namesInFolder(), juce::StringArray ({ "A.brp" })) << capacity;
        }
    }

    const AtomicFileWriter::ScopedWriteLimitForTesting exactFit (size);
    EXPECT_TRUE (AtomicFileWriter::replaceWithText (target, newText).wasOk());
    EXPECT_EQ (target.loadFileAsString(), newText);
}

TEST_F (AtomicFileWriterTest, AFileSizeLimitLeavesTheOldFileAndReportsFailure)
{
    const auto target = fileWith ("A.brp", oldText);
    const auto before = contentsOf (target);

    const auto exitCode = runWithFileSizeLimit (100, true, [&]
    {
        return AtomicFileWriter::replaceWithText (target, newText).failed() ? 0 : 1;
    });

    EXPECT_EQ (exitCode, 0) << "the write reported success";
    EXPECT_EQ (contentsOf (target), before);
    EXPECT_EQ (namesInFolder(), juce::StringArray ({ "A.brp" }));

    // within the limit the same child writes the file
    EXPECT_EQ (runWithFileSizeLimit (4096, true, [&] { return AtomicFileWriter::replaceWithText (target, newText).wasOk() ? 0 : 1; }), 0);
    EXPECT_EQ (target.loadFileAsString(), newText);
}

TEST_F (AtomicFileWriterTest, AWriterKilledHalfWayLeavesTheOldFileAndNoPresetToList)
{
    const auto target = fileWith ("Mine.brp", oldText);
    const auto before = contentsOf (target);

    // the file-size signal ends the child in the middle of its write, as a crash would
    EXPECT_EQ (runWithFileSizeLimit (100, false, [&] { AtomicFileWriter::replaceWithText (target, newText); return 0; }), childEndedBySignal);

    EXPECT_EQ (contentsOf (target), before);

    const auto names = namesInFolder();
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");

    const auto leftOver = names[0] == "Mine.brp" ? names[1] : names[0];
    EXPECT_TRUE (AtomicFileWriter::isTemporaryFileName (leftOver)) << leftOver;

    // what the preset box asks the folder for
    const auto listed = folder.findChildFiles (juce::File::findFiles, false, "*.brp", juce::File::FollowSymlinks::yes);
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (listed[0], target);
}

TEST_F (AtomicFileWriterTest, OnlyARegularFileOrNothingIsReplaced)
{
    const auto subFolder = folder.getChildFile ("Folder.brp");
    ASSERT_TRUE (subFolder.getChildFile ("inside").createDirectory());

    const auto pipe = folder.getChildFile ("Pipe.brp");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // opening the pipe for writing would wait for a reader for ever
    for (const auto& target : { subFolder, pipe })
    {
        EXPECT_TRUE (AtomicFileWriter::replaceWithText (target, newText).failed()) << target.getFileName();
    }

    EXPECT_TRUE (subFolder.getChildFile ("inside").isDirectory());

    struct stat info {};
    ASSERT_EQ (lstat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    EXPECT_TRUE (AtomicFileWriter::replaceWithText (folder.getChildFile ("missing/A.brp"), newText).failed());
    EXPECT_TRUE (AtomicFileWriter::replaceWithText (juce::File(), newText).failed());
    EXPECT_EQ (namesInFolder(), juce::StringArray ({ "Folder.brp", "Pipe.brp" }));
}

TEST_F (AtomicFileWriterTest, ALongNameStillGetsATemporaryBesideIt)
{
    const auto target = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".brp");
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, newText).wasOk());
    EXPECT_EQ (target.loadFileAsString(), newText);
}

TEST_F (AtomicFileWriterTest, XmlIsWrittenInTheGivenFormat)
{
    juce::XmlElement element ("A");
    element.setAttribute ("b", "x\ny");

    auto format = juce::XmlElement::TextFormat();
    format.newLineChars = "\r\n";

    const auto target = folder.getChildFile ("a.xml");
    ASSERT_TRUE (AtomicFileWriter::replaceWithXml (target, element, format).wasOk());
    EXPECT_EQ (target.loadFileAsString(), element.toString (format));
}
} // namespace
