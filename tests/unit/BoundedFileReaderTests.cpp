/*
 * Checks that the reader loads regular files up to a byte limit, tells the other cases apart by an
 * outcome value, and turns bytes into text. The file tests work in a temporary folder with a
 * random name, made when the fixture is constructed and deleted when it is destroyed, so runs do
 * not share files. The text test passes bytes in memory and needs no folder.
 */
#include "trellis/audio/BoundedFileReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using Outcome = BoundedFileReader::Outcome;

class BoundedFileReaderTest : public testing::Test
{
protected:
    ~BoundedFileReaderTest() override { folder.deleteRecursively(); }

    juce::File fileWith (const juce::String& name, const void* data, size_t size) const
    {
        const auto file = folder.getChildFile (name);
        // A function that returns a value cannot use the ASSERT macros, so a failed write is
        // recorded and the test goes on.
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("plinth-reader-" + juce::Uuid().toString()) };
    // Has to stay below folder, since members are initialised in the order of declaration.
    bool made = folder.createDirectory().wasOk();
};

TEST_F (BoundedFileReaderTest, ReadsARegularFileWithinTheBound)
{
    // The zero byte in the middle shows that the length comes from the file and not from a
    // terminator.
    const char bytes[] = "a\0b";
    const auto file = fileWith ("a.brs", bytes, 3);

    const auto result = BoundedFileReader::read (file, 3);
    ASSERT_EQ (result.outcome, Outcome::read);
    EXPECT_EQ (result.data, juce::MemoryBlock (bytes, 3));

    // The limit is inclusive: three bytes pass with 3 and fail with 2, and an empty file passes
    // with 0.
    EXPECT_EQ (BoundedFileReader::read (file, 2).outcome, Outcome::tooLarge);
    const auto empty = folder.getChildFile ("empty.brs");
    ASSERT_TRUE (empty.create());
    EXPECT_EQ (BoundedFileReader::read (empty, 0).outcome, Outcome::read);
}

TEST_F (BoundedFileReaderTest, AnythingButARegularFileIsLeftUnopened)
{
    const auto pipe = folder.getChildFile ("pipe.brs");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto linkToPipe = folder.getChildFile ("link.brs");
    ASSERT_TRUE (pipe.createSymbolicLink (linkToPipe, false));

    // opening either for reading would wait for a writer for ever
    EXPECT_EQ (BoundedFileReader::read (pipe, 1000).outcome, Outcome::notRegular);
    EXPECT_EQ (BoundedFileReader::read (linkToPipe, 1000).outcome, Outcome::notRegular);
    EXPECT_EQ (BoundedFileReader::read (folder, 1000).outcome, Outcome::notRegular);
    EXPECT_EQ (BoundedFileReader::read (juce::File ("/dev/null"), 1000).outcome, Outcome::notRegular);

    // A missing parent folder and an empty path count as missing too, not as failures of another
    // kind.
    EXPECT_EQ (BoundedFileReader::read (folder.getChildFile ("missing.brs"), 1000).outcome, Outcome::missing);
    EXPECT_EQ (BoundedFileReader::read (folder.getChildFile ("missing/below.brs"), 1000).outcome, Outcome::missing);
    EXPECT_EQ (BoundedFileReader::read (juce::File(), 1000).outcome, Outcome::missing);
}

TEST (BoundedFileReaderText, DecodesAsTheFrameworkDoesAndRefusesAZeroCharacter)
{
    auto decoded = [] (const char* bytes, size_t size) { return BoundedFileReader::decodeText (juce::MemoryBlock (bytes, size)); };

    EXPECT_EQ (decoded ("<a/>", 4), juce::String ("<a/>"));
    EXPECT_EQ (decoded ("\xef\xbb\xbf<a/>", 7), juce::String ("<a/>"));
    // A lone 0xe9 is not valid UTF-8, so the framework's own conversion supplies the expected
    // text.
    EXPECT_EQ (decoded ("caf\xe9", 4), juce::String::createStringFromData ("caf\xe9", 4));
    EXPECT_EQ (decoded ("\xff\xfe<\0a\0/\0>\0", 10), juce::String ("<a/>"));
    EXPECT_EQ (decoded ("\xfe\xff\0<\0a\0/\0>", 10), juce::String ("<a/>"));
    EXPECT_EQ (decoded ("", 0), juce::String());

    EXPECT_FALSE (decoded ("<a/>\0<b/>", 9).has_value());
    EXPECT_FALSE (decoded ("\0", 1).has_value());
    // In UTF-16 the zero half of an ordinary character is allowed; here a whole 16-bit unit is
    // zero, between the two characters.
    EXPECT_FALSE (decoded ("\xff\xfe<\0\0\0a\0", 8).has_value());
}
} // namespace
