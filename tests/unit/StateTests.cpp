/*
 * Checks how the processor's state is stored and brought back through host blobs, preset files and
 * clipboard text, and how an Init preset sets the defaults. A typical test gives the parameters
 * known values, passes XML through one of these carriers and compares the values afterwards. The
 * carriers share one root element but differ in their rules: a preset load skips "Bypass" and
 * locked parameters, and only host state brings a preset path, a counter and a lock list. Many
 * tests feed in damaged, cut or oversized input, which must leave the values as they were. The
 * fixture's data home has to exist before a processor is constructed, since construction looks
 * there for the Init preset.
 */
#include "plugin/PlinthVantaProcessor.h"
#include "plugin/PlinthVantaParameterTexts.h"
#include "plugin/PresetFile.h"
#include "trellis/audio/XmlText.h"

#include "tests/unit/FileSizeLimitedChild.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
// One distinct non-default value per parameter, in parameter order.
const std::vector<float> otherValues { 0.25f, 0.125f, 3.0f / 9.0f, 0.0f, 0.75f, 0.375f, 0.0f,
                                       0.5f, 0.625f, 0.875f, 0.3f, 0.0f };

class StateTest : public testing::Test
{
protected:
    // Pairs values with parameters by index, so the list needs at least one entry for each
    // parameter.
    void setAll (PlinthVantaProcessor& p, const std::vector<float>& values)
    {
        const auto& parameters = p.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // Returns the normalised values in parameter order, so that whole states can be compared with
    // one equality check.
    static std::vector<float> valuesOf (PlinthVantaProcessor& p)
    {
        std::vector<float> values;

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    static std::vector<float> defaultsOf (PlinthVantaProcessor& p)
    {
        std::vector<float> values;

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getDefaultValue());

        return values;
    }

    // Wraps XML in JUCE's binary state container by hand, which lets a test hand over text that
    // getStateInformation would not produce.
    static juce::MemoryBlock blobOf (const juce::String& xml)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        // writeInt stores the low byte first, so this number appears in the blob as the bytes
        // "VC2!".
        out.writeInt (0x21324356);
        // The length counts UTF-8 bytes, not characters; the two differ as soon as the text is not
        // plain ASCII.
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out << xml;
        out.writeByte (0);
        return blob;
    }

    // Adds the declaration, the line ends and the root element around the attributes, in the style
    // of a saved preset file.
    static juce::String presetText (const juce::String& attributes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PlinthVanta_SETTINGS " + attributes + "/>\r\n";
    }

    juce::File writePreset (const juce::String& name, const juce::String& text)
    {
        const auto file = home.getRoot().getChildFile (name);
        // EXPECT is used because the ASSERT macros return without a value and so need a function
        // that returns void.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Built before the test body and destroyed after it, so processors made in a test are gone
    // before the folder is deleted.
    ScopedDataHome home;
};

TEST_F (StateTest, HostStateRestoresEveryParameterInAFreshInstance)
{
    PlinthVantaProcessor source;
    setAll (source, otherValues);
    source.clickSamplesEnabled.store (true);
    // The path contains quotes, markup characters, a line break, a tab and characters of two and
    // four UTF-8 bytes. An XML reader turns a raw line break inside an attribute into blanks, so
    // the path survives only if the writer escapes it.
    const auto path = juce::String (juce::CharPointer_UTF8 ("/some/where/My \"Best\" <A&B>\r\n\t'caf\xc3\xa9' \xf0\x9f\x98\x80.brp"));
    source.setCurrentPresetPath (path);
    source.lockedParameters.names = { "LFO Rate", "Mix" };
    // The list of names and the joined text are separate members, so the test fills both with
    // matching content.
    source.lockedParameters.text = "LFO Rate|Mix";

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    PlinthVantaProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_TRUE (restored.clickSamplesEnabled.load());
    EXPECT_EQ (restored.getCurrentPresetPath(), path);
    EXPECT_EQ (restored.lockedParameters.names, juce::StringArray ({ "LFO Rate", "Mix" }));
    EXPECT_EQ (restored.lockedParameters.text, "LFO Rate|Mix");
    // A new processor starts at 0, the save raises the counter to 1 and stores it, and the restore
    // takes it over.
    EXPECT_EQ (restored.parameterCounter, 1);
}

TEST_F (StateTest, BlobIsTheFrameworksContainerAroundOneLineOfXml)
{
    PlinthVantaProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    const auto* bytes = static_cast<const char*> (blob.getData());
    // The container adds 9 bytes, an 8-byte header and a terminating zero. A shorter blob must
    // stop the test before the header is read.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");

    // The length lies behind the four bytes of the mark, low byte first.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ (blob.getSize(), (size_t) length + 9);
    EXPECT_EQ (bytes[8 + length], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    // Line breaks within the values have to be escaped as well, or the text would not stay on one
    // line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto state = juce::parseXML (text);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "PlinthVanta_SETTINGS");

    // The order is part of the check: the twelve parameters by ID first, then the members that
    // belong to the state as a whole.
    const juce::StringArray expected { "LFORate", "LFOPhase", "LFOWave", "LFOSync", "Balance", "Tremolo", "Vibrato",
                                       "Panner", "Vanta", "VantaSpeed", "Mix", "Bypass", "Version", "EasterEgg",
                                       "Preset", "Parameter", "ParameterLock" };
    ASSERT_EQ (state->getNumAttributes(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (state->getAttributeName (i), expected[i]);

    EXPECT_EQ (state->getStringAttribute ("Version"), "1.2.0");
    EXPECT_EQ (state->getStringAttribute ("EasterEgg"), "0");
    EXPECT_EQ (state->getStringAttribute ("Preset"), "Init");
}

TEST_F (StateTest, EverySaveCountsOnFromTheLastRestoredCounter)
{
    PlinthVantaProcessor processor;
    auto counterOfNextSave = [&processor]
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize())->getIntAttribute ("Parameter");
    };

    // The counter is raised before it is written, so the first save stores 1 and not 0.
    EXPECT_EQ (counterOfNextSave(), 1);
    EXPECT_EQ (counterOfNextSave(), 2);

    const auto restore = [&processor] (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); };

    restore (blobOf (R"(<PlinthVanta_SETTINGS Parameter="41"/>)"));
    EXPECT_EQ (counterOfNextSave(), 42);

    // A state without the attribute sets the counter to 0 and does not keep the old one, so the
    // next save stores 1.
    restore (blobOf (R"(<PlinthVanta_SETTINGS/>)"));
    EXPECT_EQ (counterOfNextSave(), 1);

    restore (blobOf (R"(<PlinthVanta_SETTINGS Parameter="2147483647"/>)"));
    // Counting past the largest int wraps round to the smallest one. Plain signed addition would
    // be undefined here.
    EXPECT_EQ (counterOfNextSave(), std::numeric_limits<int>::min());
}

TEST_F (StateTest, BadHostBlobsChangeNoParameter)
{
    const juce::String valid = R"(<PlinthVanta_SETTINGS LFORate="0.1" Mix="0.2" Bypass="0"/>)";
    const auto good = blobOf (valid);

    auto truncated = good;
    // Takes away the terminating zero and the last nine characters of the XML while the header
    // still states the full length.
    truncated.setSize (good.getSize() - 10);

    auto withLength = [] (juce::MemoryBlock blob, juce::uint32 length)
    {
        // The length is the second 32-bit word of the header. 0x80000000 becomes negative when it
        // is read as a signed int, which makes it a case of its own.
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };
    auto noMagic = good;
    static_cast<char*> (noMagic.getData())[0] = 'W';

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "no magic", noMagic },
        { "zero length", withLength (good, 0) },
        { "negative length", withLength (good, 0x80000000u) },
        { "length beyond a cut document", withLength (truncated, 1000000) },
        { "cut document", truncated },
        { "malformed", blobOf (R"(<PlinthVanta_SETTINGS LFORate="0.1)") },
        { "other tag", blobOf (R"(<OtherPlugin_SETTINGS LFORate="0.1" Mix="0.2"/>)") },
        { "text", blobOf ("hello") },
    };

    for (const auto& [name, blob] : cases)
    {
        // A new processor for each case, so a state wrongly applied by one blob cannot hide or
        // spoil the result of the next.
        PlinthVantaProcessor processor;
        const auto before = valuesOf (processor);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (valuesOf (processor), before) << name;
    }

    PlinthVantaProcessor processor;
    // A null pointer with a negative size has to be turned away before a single byte is read.
    processor.setStateInformation (nullptr, -5);
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));
}

TEST_F (StateTest, AnotherTagStillSetsTheHostOnlyMembers)
{
    PlinthVantaProcessor processor;
    // The tag is checked only for the parameters. The preset path, counter and lock list are taken
    // from the element whatever its name is, while "LFORate" is ignored.
    const auto blob = blobOf (R"(<Other Preset="x.brp" Parameter="7" ParameterLock="Mix||Vanta" LFORate="0.1"/>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (processor.getCurrentPresetPath(), "x.brp");
    EXPECT_EQ (processor.parameterCounter, 7);
    // The text is split at each bar and an empty part between two bars is kept, so the list has
    // three entries.
    EXPECT_EQ (processor.lockedParameters.names, juce::StringArray ({ "Mix", "", "Vanta" }));
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));
}

TEST_F (StateTest, AttributeValuesTakeDefaultsClampsAndZeros)
{
    PlinthVantaProcessor processor;
    // Starts away from the defaults, so that taking a default can be told from leaving the value
    // alone.
    setAll (processor, otherValues);

    // Text that is no number counts as 0, and a number followed by other characters is read up to
    // them, so "0.5x" gives 0.5. NaN, infinity and 1e400, which is too large for a double, take
    // the default. Finite values are clamped to 0 to 1: -3 becomes 0 and 7.5 becomes 1.
    processor.applyClipboardText (R"(<PlinthVanta_SETTINGS LFORate="abc" LFOPhase="nan" Balance="inf" Tremolo="-3"
                                      Vibrato="7.5" Panner="1e400" Mix="0.5x" Bypass="5" Vanta="-1"/>)");

    EXPECT_EQ (processor.lfoRate->getValue(), 0.0f);
    EXPECT_EQ (processor.lfoPhase->getValue(), processor.lfoPhase->getDefaultValue());
    EXPECT_EQ (processor.balance->getValue(), processor.balance->getDefaultValue());
    EXPECT_EQ (processor.tremolo->getValue(), 0.0f);
    EXPECT_EQ (processor.vibrato->getValue(), 1.0f);
    EXPECT_EQ (processor.panner->getValue(), processor.panner->getDefaultValue());
    EXPECT_EQ (processor.mix->getValue(), 0.5f);
    EXPECT_EQ (processor.bypass->getValue(), 1.0f);
    EXPECT_EQ (processor.vanta->getValue(), 0.0f);

    // missing attributes take the default, not the previous value
    EXPECT_EQ (processor.lfoWave->getValue(), processor.lfoWave->getDefaultValue());
    EXPECT_EQ (processor.vantaSpeed->getValue(), processor.vantaSpeed->getDefaultValue());
    EXPECT_EQ (processor.lfoSync->getValue(), processor.lfoSync->getDefaultValue());
}

TEST_F (StateTest, PresetLoadLeavesBypassAndLockedParametersAlone)
{
    PlinthVantaProcessor processor;
    const auto file = writePreset ("p.brp", presetText (R"(LFORate="0.1" Mix="0.2" Bypass="0" Tremolo="0.3" EasterEgg="1")"));

    // The two values differ from those in the file, so they show whether the load left them alone.
    processor.bypass->setValueNotifyingHost (1.0f);
    processor.mix->setValueNotifyingHost (0.9f);
    processor.lockedParameters.names = { "Mix" };

    processor.loadPresetFile (file);

    // A loaded preset becomes the current one, stored by its full path.
    EXPECT_EQ (processor.getCurrentPresetPath(), file.getFullPathName());
    EXPECT_FLOAT_EQ (processor.lfoRate->getValue(), 0.1f);
    EXPECT_FLOAT_EQ (processor.tremolo->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.9f);
    EXPECT_EQ (processor.bypass->getValue(), 1.0f);
    // The attribute "EasterEgg" is what switches the click samples on and off.
    EXPECT_TRUE (processor.clickSamplesEnabled.load());

    // names are matched with their blanks and case
    processor.lockedParameters.names = { "LFORate", "mix" };
    processor.loadPresetFile (writePreset ("q.brp", presetText (R"(LFORate="0.4" Mix="0.6")")));
    EXPECT_FLOAT_EQ (processor.lfoRate->getValue(), 0.4f);
    EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.6f);
    // This preset has no "EasterEgg" attribute, which turns the click samples off again and does
    // not keep their earlier state.
    EXPECT_FALSE (processor.clickSamplesEnabled.load());
}

TEST_F (StateTest, HostStateAndPasteSetLockedParametersAndBypassToo)
{
    const juce::String state = R"(<PlinthVanta_SETTINGS Mix="0.2" Bypass="0"/>)";

    for (const auto viaClipboard : { false, true })
    {
        PlinthVantaProcessor processor;
        processor.lockedParameters.names = { "Mix" };

        if (viaClipboard)
        {
            processor.applyClipboardText (state);
        }
        else
        {
            // A host state replaces the lock list, so the lock on "Mix" is written into the state
            // itself. The value must be set all the same.
            const auto blob = blobOf (state.replace ("/>", " ParameterLock=\"Mix\"/>"));
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }

        EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.2f) << viaClipboard;
        EXPECT_EQ (processor.bypass->getValue(), 0.0f) << viaClipboard;
    }
}

TEST_F (StateTest, MarkerDigitsAreSignedHexadecimalWithoutPadding)
{
    const unsigned char bytes[] = { 0x0a, 0xe9, 0x00, 0x7f, 0x80, 0xff, 0x3c };
    EXPECT_EQ (PresetFile::encodeForMarkerTest (bytes, 1), "a");
    // A byte above 0x7f is extended with its sign to 32 bits before printing, so 0xe9 gives eight
    // digits.
    EXPECT_EQ (PresetFile::encodeForMarkerTest (bytes + 1, 1), "ffffffe9");
    // The digits are joined without separators: a, ffffffe9, 0, 7f, ffffff80, ffffffff, 3c.
    // Markers are compared in this form, so padding the digits or dropping the sign would break
    // the comparison with existing marker texts.
    EXPECT_EQ (PresetFile::encodeForMarkerTest (bytes, sizeof (bytes)), "affffffe907fffffff80ffffffff3c");
    EXPECT_EQ (PresetFile::encodeForMarkerTest (bytes, 0), "");
}

TEST_F (StateTest, MarkerTestLooksAtTheFirst4096BytesOnly)
{
    const juce::String start ("<Plinth");

    auto fileWithMarkerAt = [this, &start] (int offset)
    {
        // The offset goes into the file name, so that each call writes a file of its own.
        return writePreset ("m" + juce::String (offset) + ".brp", juce::String::repeatedString (" ", offset) + start);
    };

    const auto& marker = PresetFile::getPresetMarker();
    EXPECT_TRUE (PresetFile::passesMarkerTest (writePreset ("ten.brp", "<Plinth123"), marker));
    // The marker has 22 digits for eleven bytes, and the file has only nine, so the comparison
    // runs out of data and must fail.
    EXPECT_FALSE (PresetFile::passesMarkerTest (writePreset ("ten2.brp", "<Plinth12"), "3c506c696e746831323334"));
    // The start text has seven characters. At offset 4089 it fills bytes 4089 to 4095 and just
    // fits. One byte further on, its last character falls outside the part that is looked at.
    EXPECT_TRUE (PresetFile::passesMarkerTest (fileWithMarkerAt (4096 - start.length()), marker));
    EXPECT_FALSE (PresetFile::passesMarkerTest (fileWithMarkerAt (4097 - start.length()), marker));
    EXPECT_FALSE (PresetFile::passesMarkerTest (fileWithMarkerAt (10000), marker));
    EXPECT_TRUE (PresetFile::passesMarkerTest (writePreset ("any.brp", "x"), {}));
    // An empty marker accepts any file with content, but an empty file, a folder, a missing file
    // and a default-constructed File are still turned away.
    EXPECT_FALSE (PresetFile::passesMarkerTest (writePreset ("empty.brp", ""), {}));
    EXPECT_FALSE (PresetFile::passesMarkerTest (home.getRoot(), {}));
    EXPECT_FALSE (PresetFile::passesMarkerTest (home.getRoot().getChildFile ("missing.brp"), {}));
    EXPECT_FALSE (PresetFile::passesMarkerTest (juce::File(), {}));
}

TEST_F (StateTest, BadPresetFilesChangeNothingButThePresetPath)
{
    PlinthVantaProcessor processor;
    // The values are away from the defaults, so a load that wrongly resets the parameters is
    // noticed too.
    setAll (processor, otherValues);
    const auto before = valuesOf (processor);

    const auto folder = home.getRoot().getChildFile ("folder.brp");
    folder.createDirectory();

    // The cases fail at different stages. Some give no text, some lack the marker or have it
    // behind 5000 blanks, past the 4096 bytes examined. The malformed, binary and prefix files
    // start with the marker and are refused only when the text is checked or its tag compared.
    const juce::File cases[] = {
        home.getRoot().getChildFile ("missing.brp"),
        writePreset ("empty.brp", ""),
        folder,
        writePreset ("nomarker.brp", R"(<OtherTag LFORate="0.1"/>)"),
        writePreset ("late.brp", juce::String::repeatedString (" ", 5000) + R"(<PlinthVanta_SETTINGS LFORate="0.1"/>)"),
        writePreset ("malformed.brp", R"(<PlinthVanta_SETTINGS LFORate="0.1)"),
        writePreset ("binary.brp", juce::String::fromUTF8 ("<Plinth\xff\xfe\x01", 10)),
        writePreset ("prefix.brp", R"(<PlinthVantaOther_SETTINGS LFORate="0.1"/>)"),
    };

    for (const auto& file : cases)
    {
        processor.loadPresetFile (file);
        EXPECT_EQ (valuesOf (processor), before) << file.getFileName();
        // The path is taken over even though the load failed.
        EXPECT_EQ (processor.getCurrentPresetPath(), file.getFullPathName());
    }
}

TEST_F (StateTest, ReferencesInPresetFilesToOtherFilesAreNotFollowed)
{
    // If the entity were followed, the rate would read 0.125 from this file. That is not the
    // default, so the comparison below can tell.
    const auto secret = writePreset ("secret.txt", "0.125");
    PlinthVantaProcessor processor;

    processor.loadPresetFile (writePreset ("entity.brp",
        "<!DOCTYPE PlinthVanta_SETTINGS [<!ENTITY s SYSTEM \"" + secret.getFullPathName() + "\">]>"
        "<PlinthVanta_SETTINGS LFORate=\"&s;\"/>"));

    EXPECT_NE (processor.lfoRate->getValue(), 0.125f);
}

TEST_F (StateTest, SavedPresetsPassBothMarkersAndLoadAgain)
{
    PlinthVantaProcessor source;
    setAll (source, otherValues);
    source.clickSamplesEnabled.store (true);
    source.setCurrentPresetPath ("before");

    // The folders "Bank" and "Deep" do not exist yet; the save has to create them.
    const auto file = home.getPresetsFolder().getChildFile ("Bank/Deep/New.brp");
    // An empty result means success, any other text is the message to show.
    EXPECT_EQ (source.savePresetFile (file), "");
    EXPECT_EQ (source.getCurrentPresetPath(), "before");

    EXPECT_TRUE (PresetFile::passesMarkerTest (file, PresetFile::getPresetMarker()));
    EXPECT_TRUE (PresetFile::passesMarkerTest (file, PresetFile::getSavedFileMarker()));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // The preset path, the counter and the lock list belong to a host session, so a preset file
    // must not carry them to another one.
    EXPECT_FALSE (text.contains ("Preset=") || text.contains ("Parameter=") || text.contains ("ParameterLock"));

    PlinthVantaProcessor target;
    target.loadPresetFile (file);

    auto expected = valuesOf (source);
    // "Bypass" is the last parameter and a preset load does not set it, so the target's own value
    // is expected there.
    expected.back() = target.bypass->getValue();
    EXPECT_EQ (valuesOf (target), expected);
    EXPECT_TRUE (target.clickSamplesEnabled.load());
}

TEST_F (StateTest, SavesThatCannotBeWrittenReportTheError)
{
    PlinthVantaProcessor processor;
    // With a regular file in the place of the folder, the parent of the preset can neither exist
    // nor be created.
    const auto blocker = writePreset ("blocker", "a file, not a folder");
    const auto folder = home.getRoot().getChildFile ("existing.brp");
    // The folder has content, so a save that clears its target first would be caught by the check
    // that it still exists.
    folder.getChildFile ("inside").createDirectory();

    EXPECT_EQ (processor.savePresetFile (blocker.getChildFile ("x.brp")), PresetFile::getSaveErrorText());
    EXPECT_EQ (processor.savePresetFile (folder), PresetFile::getSaveErrorText());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (PresetFile::getSaveErrorText().length(), 24);
}

TEST_F (StateTest, ASaveCutShortByTheDiskReportsTheErrorAndKeepsTheOldPreset)
{
    PlinthVantaProcessor processor;
    const auto file = home.getPresetsFolder().getChildFile ("Kept.brp");
    ASSERT_EQ (processor.savePresetFile (file), "");
    const auto before = file.loadFileAsString();

    // The second save needs other content than the first, or an overwritten file could not be told
    // from a kept one.
    setAll (processor, otherValues);

    // the saved-file marker lies within the first 100 bytes, so a cut file would pass it
    const auto result = runWithFileSizeLimit (100, true, [&] { return processor.savePresetFile (file) == PresetFile::getSaveErrorText() ? 0 : 1; });
    EXPECT_EQ (result, 0) << "the save reported success";

    // The old text must be unchanged to the last character, which rules out writing straight into
    // the existing file.
    EXPECT_EQ (file.loadFileAsString(), before);
    // The one entry is the preset itself: a failed save may not leave a temporary file beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (StateTest, WithoutAnInitPresetDefaultsStayAndThePathIsTheInitialOne)
{
    PlinthVantaProcessor processor;
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));
    EXPECT_FLOAT_EQ (processor.lfoRate->getDefaultValue(), 0.6666667f);
    EXPECT_EQ (processor.getCurrentPresetPath(), "Init");
}

TEST_F (StateTest, InitPresetValuesBecomeTheDefaults)
{
    // The Init preset is looked for during construction, so folder and file are written before the
    // processor is made.
    home.getPresetsFolder().createDirectory();
    const auto init = home.getPresetsFolder().getChildFile ("Init.brp");
    ASSERT_TRUE (init.replaceWithText (presetText (R"(LFORate="0.25" LFOWave="0.5555556" LFOSync="0" Mix="0.75" Bypass="0" EasterEgg="1")")));

    PlinthVantaProcessor processor;

    EXPECT_EQ (processor.getCurrentPresetPath(), init.getFullPathName());
    EXPECT_FLOAT_EQ (processor.lfoRate->getDefaultValue(), 0.25f);
    // The wave has ten choices, stored as index / 9, so 0.5555556 is 5/9 and gives index 5.
    EXPECT_EQ (processor.lfoWave->getIndex(), 5);
    // This member holds the default as an index, while getDefaultValue works with the normalised
    // value. Both have to follow the Init preset.
    EXPECT_FLOAT_EQ (processor.lfoWave->defaultValue, 5.0f);
    EXPECT_EQ (processor.lfoSync->getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (processor.mix->getDefaultValue(), 0.75f);
    EXPECT_TRUE (processor.clickSamplesEnabled.load());

    // a preset load leaves "Bypass" alone, and missing attributes took the built-in defaults
    EXPECT_EQ (processor.bypass->getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.balance->getDefaultValue(), 0.5f);
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));

    // a later state without "LFOWave" takes the Init preset's wave
    processor.applyClipboardText ("<PlinthVanta_SETTINGS/>");
    EXPECT_EQ (processor.lfoWave->getIndex(), 5);
}
} // namespace

namespace
{
TEST_F (StateTest, DeeplyNestedDocumentsAreRefusedWithoutACrash)
{
    // 200000 open elements would exhaust the stack of a parser that calls itself for each level.
    // "Mix" stands in the outermost tag, so a text applied in part would show as well.
    const auto nested = "<PlinthVanta_SETTINGS Mix=\"0.5\">" + juce::String::repeatedString ("<a>", 200000);

    PlinthVantaProcessor processor;
    processor.applyClipboardText (nested);
    processor.loadPresetFile (writePreset ("deep.brp", nested));

    const auto blob = blobOf (nested);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    GlobalSettings settings;
    ASSERT_TRUE (home.getSettingsFolder().createDirectory());
    ASSERT_TRUE (home.getPluginSettingsFile().replaceWithText (nested.replace ("PlinthVanta_SETTINGS", "PlinthVanta_GLOBAL_SETTINGS")));
    // A refused settings file yields the fallback passed in, 1.0, and not the 0.5 that the outer
    // tag contains.
    EXPECT_DOUBLE_EQ (settings.getPluginDouble ("Mix", 1.0), 1.0);

    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));
}
} // namespace

namespace
{
TEST (XmlTextUtf8, OnlyStrictUtf8IsValid)
{
    // The refused sequences include stray and cut ones, "&" written in two or three bytes where
    // one is enough, a surrogate and a number just above the last code point U+10FFFF, which is
    // itself valid. An overlong "&" matters because a check that looks for the single byte would
    // not see it.
    const std::pair<const char*, bool> cases[] = {
        { "plain", true }, { "caf\xc3\xa9", true }, { "\xe2\x82\xac", true }, { "\xf0\x9f\x98\x80", true },
        { "\xf4\x8f\xbf\xbf", true }, { "\xff", false }, { "\xc3", false }, { "\xc0\xa6", false },
        { "\xe0\x80\xa6", false }, { "\xed\xa0\x80", false }, { "\xf4\x90\x80\x80", false }, { "a\xe2\x82", false },
    };

    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (XmlText::isValidUtf8 (juce::String::fromUTF8 (bytes, (int) std::strlen (bytes))), valid) << juce::String::toHexString (bytes, (int) strlen (bytes));
}

TEST_F (StateTest, TextThatIsNotUtf8IsRefused)
{
    // "Mix" is valid and comes first, so it would change if only the broken attribute were dropped
    // and not the whole text.
    const char invalid[] = "<PlinthVanta_SETTINGS Mix=\"0.5\" Preset=\"\xff\xff\"/>";
    const auto text = juce::String::fromUTF8 (invalid, (int) sizeof (invalid) - 1);

    PlinthVantaProcessor processor;
    processor.applyClipboardText (text);
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));

    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) sizeof (invalid) - 1);
    // The size of the array includes its terminating zero, which supplies the zero byte that ends
    // the container. The length written before it leaves that byte out.
    out.write (invalid, sizeof (invalid));
    // The stream is still alive when the block is used, and only a flush trims the block to the
    // bytes written.
    out.flush();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (processor), defaultsOf (processor));

    // a file's bytes that are not UTF-8 are read as the Windows code page, which is text
    const char latin[] = "<PlinthVanta_SETTINGS Mix=\"0.5\" Name=\"caf\xe9\"/>";
    const auto file = home.getRoot().getChildFile ("latin.brp");
    ASSERT_TRUE (file.replaceWithData (latin, sizeof (latin) - 1));
    processor.loadPresetFile (file);
    EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.5f);
}
} // namespace

namespace
{
TEST_F (StateTest, OscillatorsTakeTheLoadedVantaStateAtOnce)
{
    PlinthVantaProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    auto units = [&processor] { return processor.engine.spinUnits(); };

    // With the default value the oscillators are already running after one block. The checks after
    // the load depend on this starting state.
    for (auto* unit : units())
        ASSERT_EQ (unit->state, SpinLfo::Running);

    processor.loadPresetFile (writePreset ("on.brp", presetText (R"(Vanta="1" LFOPhase="0.25")")));

    for (auto* unit : units())
    {
        EXPECT_EQ (unit->state, SpinLfo::Running);
        // 2400 steps at 48000 samples per second are 50 ms: the new frequency is reached by a ramp
        // while the state stays Running.
        EXPECT_EQ (unit->frequencyRamp.steps, 2400);
    }

    buffer.clear();
    processor.processBlock (buffer, midi);

    // The state is read again after a block, because a spin-up could also begin while audio is
    // being processed.
    for (auto* unit : units())
        EXPECT_EQ (unit->state, SpinLfo::Running) << "no new spin-up";

    processor.loadPresetFile (writePreset ("off.brp", presetText (R"(Vanta="0" LFOPhase="0.25")")));

    for (auto* unit : units())
    {
        // A load goes straight to Stopped, without the gradual spin-down, so a restored preset
        // sounds as it was stored.
        EXPECT_EQ (unit->state, SpinLfo::Stopped);
        EXPECT_EQ (unit->frequencyRamp.target, 0.0f);
        // Frequency and phase are led separately. The frequency heads for 0, while the phase
        // glides from where it stands to the rest position, which avoids a jump.
        EXPECT_FLOAT_EQ (unit->phaseGlide.target, (float) unit->restPhase);
        EXPECT_EQ (unit->phaseGlide.current, (float) unit->phase);
    }

    // A paste must start the oscillators again in the same direct way, so the way back is tested
    // with another carrier.
    processor.applyClipboardText (R"(<PlinthVanta_SETTINGS Vanta="1"/>)");

    for (auto* unit : units())
        EXPECT_EQ (unit->state, SpinLfo::Running);
}
} // namespace

namespace
{
TEST_F (StateTest, TextsThatStallOrOverrunTheParserAreRefused)
{
    // The texts set "Mix" to 0.5, which differs from its default of 1, so one that is applied
    // despite its fault shows in the values.
    const char* const texts[] = {
        // a processing instruction inside the element, then text: the parser looped for ever
        R"(<PlinthVanta_SETTINGS Mix="0.5">a<?x?>b</PlinthVanta_SETTINGS>)",
        R"(<?xml version="1.0"?><PlinthVanta_SETTINGS Mix="0.5"><?x?> </PlinthVanta_SETTINGS>)",
        // character references that stop at the end of the text, or name no character
        R"(<PlinthVanta_SETTINGS Mix="0.5">ab&#x)",
        R"(<PlinthVanta_SETTINGS Mix="0.5">ab&#12)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="&#x110000;"/>)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="&#xd800;"/>)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="&#0;"/>)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="&#1a;"/>)",
        // references to other entities: the parser parsed their expansion as elements
        R"(<PlinthVanta_SETTINGS Mix="0.5"><a>&<;</a></PlinthVanta_SETTINGS>)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="&name;"/>)",
        R"(<PlinthVanta_SETTINGS Mix="0.5" Preset="a & b"/>)",
    };

    PlinthVantaProcessor processor;

    for (const auto* text : texts)
    {
        processor.applyClipboardText (text);
        // The same text is also tried as a preset file, since text from either source can reach
        // the parser.
        processor.loadPresetFile (writePreset ("stall.brp", text));
        EXPECT_EQ (valuesOf (processor), defaultsOf (processor)) << text;
    }

    // the declaration, comments, character data, a document type and references are fine
    processor.applyClipboardText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved --><!DOCTYPE PlinthVanta_SETTINGS>\r\n"
                                  "<PlinthVanta_SETTINGS Mix=\"0.5\" Preset=\"a&#13;&#x1F600;&amp;&LT;&quot;\"><![CDATA[x]]><!-- c --></PlinthVanta_SETTINGS>");
    EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.5f);
}
} // namespace

namespace
{
TEST (XmlTextNumbers, ReadLikeTheFrameworkWithoutOverflowing)
{
    // The exponents matter here: leading zeros must not count as size, and an exponent too large
    // for an int must end in 0 or infinity and not wrap round. The expected -0.0 compares equal to
    // 0.0, so its sign is not tested.
    const std::pair<const char*, double> doubles[] = {
        { "0.25", 0.25 }, { " 0.5x", 0.5 }, { "abc", 0.0 }, { "", 0.0 }, { "1e-2", 0.01 },
        { "1e0000000000002", 100.0 }, { "-1e-99999999999999", -0.0 }, { "1e-549347941073", 0.0 },
    };

    for (const auto& [text, expected] : doubles)
    {
        EXPECT_EQ (XmlText::readDouble (text), expected) << text;
    }

    // Infinity is the right answer for the reader itself; turning it into a default or a limit is
    // left to its callers.
    EXPECT_TRUE (std::isinf (XmlText::readDouble ("1e549347941073")));
    EXPECT_TRUE (std::isinf (XmlText::readDouble ("1e2147483648")));

    // An int that is too large wraps round: 4294967297 is 2^32 + 1 and gives 1.
    const std::pair<const char*, int> ints[] = {
        { "41", 41 }, { " -7", -7 }, { "x", 0 }, { "2147483647", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() }, { "4294967297", 1 },
    };

    for (const auto& [text, expected] : ints)
        EXPECT_EQ (XmlText::readInt (text), expected) << text;
}
} // namespace

namespace
{
TEST_F (StateTest, StoredValuesReadBackAsTheSameFloatThroughEveryCarrier)
{
    enum class Carrier { hostState, presetFile, clipboardText };

    for (const auto carrier : { Carrier::hostState, Carrier::presetFile, Carrier::clipboardText })
    {
        // The same pair serves for all divisions of a carrier, so each pass has to overwrite the
        // values of the one before.
        PlinthVantaProcessor source, target;

        for (int division = 0; division < PlinthVantaParameterTexts::numDivisions; ++division)
        {
            source.lfoSync->setValueNotifyingHost (1.0f);
            source.lfoRate->setValueNotifyingHost (PlinthVantaParameterTexts::lfoRateValue (PlinthVantaParameterTexts::divisionText (division), true));
            // One third has no exact binary or short decimal form, so it comes back unchanged only
            // if enough digits are written.
            source.lfoPhase->setValueNotifyingHost (120.0f / 360.0f);

            if (carrier == Carrier::hostState)
            {
                juce::MemoryBlock blob;
                source.getStateInformation (blob);
                target.setStateInformation (blob.getData(), (int) blob.getSize());
            }
            else if (carrier == Carrier::presetFile)
            {
                const auto file = home.getRoot().getChildFile ("division.brp");
                ASSERT_EQ (source.savePresetFile (file), "");
                target.loadPresetFile (file);
            }
            else
            {
                target.applyClipboardText (source.createStateXml()->toString());
            }

            const auto carrierName = (int) carrier;
            // Compared without a tolerance: a rate that came back one float step lower could fall
            // below index / 18 and show the division before it.
            EXPECT_EQ (target.lfoRate->getValue(), source.lfoRate->getValue()) << carrierName << " division " << division;
            EXPECT_EQ (PlinthVantaParameterTexts::divisionIndex (target.lfoRate->getValue()), division) << carrierName;
            EXPECT_EQ (target.lfoPhase->getValue(), source.lfoPhase->getValue()) << carrierName;
        }
    }
}
} // namespace

namespace
{
// What the host hears of a load: gestures and value changes per parameter index, and
// whether processing was suspended when each change arrived.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        changes.push_back (index);
        // Once false, this stays false, so a single change that arrives while processing runs is
        // enough to fail the check at the end.
        allSuspended = allSuspended && p->isSuspended();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    std::vector<int> changes, begins, ends;
    bool allSuspended = true;
};

TEST_F (StateTest, LoadsTellTheHostOfEveryChangeInsideAGestureWithProcessingSuspended)
{
    PlinthVantaProcessor processor;
    processor.lockedParameters.names = { "Mix" };
    const auto preset = writePreset ("gestures.brp", presetText (R"(LFORate="0.1" Mix="0.2" Bypass="0")"));
    // The state names "Mix" in its lock list again, and the host must still hear of a change to
    // "Mix".
    const auto blob = blobOf (R"(<PlinthVanta_SETTINGS LFORate="0.1" ParameterLock="Mix"/>)");

    std::vector<int> all (12), allButMixAndBypass;

    for (int i = 0; i < 12; ++i)
    {
        all[(size_t) i] = i;

        // Indices 10 and 11 are "Mix", which is locked here, and "Bypass". A preset load leaves
        // both untouched and so must not report them.
        if (i != 10 && i != 11)
            allButMixAndBypass.push_back (i);
    }

    const std::vector<std::pair<const char*, std::function<void()>>> loads {
        { "preset", [&] { processor.loadPresetFile (preset); } },
        { "host state", [&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "paste", [&] { processor.applyClipboardText ("<PlinthVanta_SETTINGS/>"); } },
    };

    for (const auto& [name, load] : loads)
    {
        HostListener listener;
        processor.juce::AudioProcessor::addListener (&listener);
        processor.dirty.store (false);
        load();
        // The listener lives only for this round, so it has to be taken off before it goes out of
        // scope, or the processor would keep a dangling pointer.
        processor.juce::AudioProcessor::removeListener (&listener);

        const auto& expected = std::string (name) == "preset" ? allButMixAndBypass : all;
        // Comparing whole lists checks three things at once: each index is reported, exactly once,
        // and in parameter order. The pasted element has no attributes, yet all twelve parameters
        // are reported.
        EXPECT_EQ (listener.changes, expected) << name;
        EXPECT_EQ (listener.begins, expected) << name;
        EXPECT_EQ (listener.ends, expected) << name;
        EXPECT_TRUE (listener.allSuspended) << name;
        // Suspension has to be lifted again after the load, otherwise the plugin would stay
        // silent.
        EXPECT_FALSE (processor.isSuspended()) << name;
        EXPECT_TRUE (processor.dirty.load()) << name;
    }

    // a text that is not the state tells the host nothing and leaves processing running
    HostListener listener;
    processor.juce::AudioProcessor::addListener (&listener);
    processor.applyClipboardText ("<Other/>");
    processor.juce::AudioProcessor::removeListener (&listener);
    EXPECT_TRUE (listener.changes.empty() && listener.begins.empty());
    EXPECT_FALSE (processor.isSuspended());
}
} // namespace

namespace
{
// A distinct set of values, none of them a default, for a target to keep through loads
// that must change nothing.
const std::vector<float> keptValues { 0.75f, 0.625f, 6.0f / 9.0f, 1.0f, 0.25f, 0.875f, 0.5f,
                                      0.125f, 0.375f, 0.25f, 0.6f, 1.0f };

TEST_F (StateTest, ACutHostStateIsAppliedAtNoCutPoint)
{
    PlinthVantaProcessor source, target;
    setAll (source, otherValues);
    source.setCurrentPresetPath ("/presets/Saved.brp");
    source.lockedParameters.names = { "Mix" };
    source.lockedParameters.text = "Mix";

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    target.setCurrentPresetPath ("kept");
    int applied = 0;

    // Stops at size - 2, where the closing bracket of the XML is missing. A cut at size - 1 loses
    // only the terminating zero and is treated below as a complete state.
    for (size_t cut = 0; cut < blob.getSize() - 1; ++cut)
    {
        setAll (target, keptValues);
        target.setStateInformation (blob.getData(), (int) cut);

        // Parameters, path and lock list are looked at together, because a cut state could also be
        // applied in part.
        if (valuesOf (target) != keptValues || target.getCurrentPresetPath() != "kept" || ! target.lockedParameters.names.isEmpty())
        {
            ++applied;
            ADD_FAILURE() << "a state cut to " << cut << " of " << blob.getSize() << " bytes was applied";
            // Puts the path and lock list back, so that one wrongly applied cut does not make the
            // cuts after it count as failures too.
            target.setCurrentPresetPath ("kept");
            target.lockedParameters.names.clear();
        }
    }

    EXPECT_EQ (applied, 0);

    // the whole blob, its terminating zero byte left out as well, is the state
    for (const auto size : { blob.getSize(), blob.getSize() - 1 })
    {
        // Resets the target before each size, so the second pass cannot succeed on values left by
        // the first.
        setAll (target, keptValues);
        target.setStateInformation (blob.getData(), (int) size);
        EXPECT_EQ (valuesOf (target), valuesOf (source)) << size;
    }
}

TEST_F (StateTest, ACutPresetOrClipboardTextIsAppliedOnlyWhereNothingButBlanksWasCut)
{
    PlinthVantaProcessor source, target;
    setAll (source, otherValues);
    // The file format ends with a line break, so some cuts remove nothing but blanks.
    const auto text = source.createStateXml()->toString (GlobalSettings::fileFormat());
    const auto whole = text.trimEnd();
    const auto file = home.getRoot().getChildFile ("cut.brp");

    auto expectedAfterPreset = valuesOf (source);
    // The preset path leaves "Bypass" alone, so the last value expected is the one the target had
    // before the load.
    expectedAfterPreset.back() = keptValues.back();

    for (int cut = 1; cut < text.length(); ++cut)
    {
        const auto part = text.substring (0, cut);
        // A part at least as long as the trimmed text still contains the whole element and has to
        // be applied. Anything shorter must change nothing.
        const auto isWhole = part.length() >= whole.length();

        setAll (target, keptValues);
        target.applyClipboardText (part);
        EXPECT_EQ (valuesOf (target), isWhole ? valuesOf (source) : keptValues) << "clipboard text cut to " << cut;

        setAll (target, keptValues);
        ASSERT_TRUE (file.replaceWithText (part));
        target.loadPresetFile (file);
        EXPECT_EQ (valuesOf (target), isWhole ? expectedAfterPreset : keptValues) << "preset cut to " << cut;
    }
}

TEST_F (StateTest, AZeroByteInAPresetOrAStateRefusesIt)
{
    const auto text = presetText (R"(LFORate="0.1" Mix="0.2")");
    const auto zeroAt = [] (const juce::String& t, int position)
    {
        juce::MemoryBlock bytes (t.toRawUTF8(), t.getNumBytesAsUTF8());
        // The position counts characters but is used as a byte index, which agrees because the
        // texts here are plain ASCII.
        bytes[(size_t) position] = 0;
        return bytes;
    };

    PlinthVantaProcessor processor;
    setAll (processor, keptValues);
    const auto file = home.getRoot().getChildFile ("zero.brp");

    // before the attributes that follow it, and after the whole element with more after it
    auto afterTheElement = zeroAt (text + "<!-- more -->", text.length());

    // To code that stops at a zero byte the first file looks cut off, but the second looks like a
    // complete document. Both are refused, so what follows the zero cannot go unnoticed.
    for (const auto& bytes : { zeroAt (text, text.indexOf ("Mix")), afterTheElement })
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        processor.loadPresetFile (file);
        EXPECT_EQ (valuesOf (processor), keptValues);
    }

    const auto state = juce::String (R"(<PlinthVanta_SETTINGS LFORate="0.1" Mix="0.2"/>)");
    auto blob = blobOf (state);
    // The container's header takes up 8 bytes, so the position within the XML is moved by that
    // much.
    static_cast<char*> (blob.getData())[8 + state.indexOf ("Mix")] = 0;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (processor), keptValues);
}

TEST_F (StateTest, TextsPastTheirBoundAreRefusedAndTheLongestStateIsRestored)
{
    PlinthVantaProcessor processor;
    setAll (processor, keptValues);

    // a valid element with a long comment after it
    const auto padded = [] (size_t bytes)
    {
        const juce::String element { R"(<PlinthVanta_SETTINGS LFORate="0.1" Mix="0.2"/>)" };
        // The 7 stands for the characters of the comment marks, four in front and three behind, so
        // the result has exactly the size asked for.
        return element + "<!--" + juce::String::repeatedString ("x", (int) (bytes - (size_t) element.length() - 7)) + "-->";
    };

    const auto longPreset = padded (PresetFile::maxTextBytes + 1);
    // Confirms the padding sum first: a text shorter than planned would be within the bound and
    // test nothing.
    ASSERT_EQ ((size_t) longPreset.getNumBytesAsUTF8(), PresetFile::maxTextBytes + 1);

    processor.applyClipboardText (longPreset);
    EXPECT_EQ (valuesOf (processor), keptValues);

    const auto file = writePreset ("long.brp", longPreset);
    processor.loadPresetFile (file);
    EXPECT_EQ (valuesOf (processor), keptValues);

    // Host state has a bound of its own, apart from the one for presets and clipboard text.
    const auto longState = blobOf (padded (XmlText::maxStateTextBytes + 1));
    processor.setStateInformation (longState.getData(), (int) longState.getSize());
    EXPECT_EQ (valuesOf (processor), keptValues);

    // just within the bounds, the same texts are applied
    processor.applyClipboardText (padded (PresetFile::maxTextBytes));
    // The only difference from the refused text is one byte of padding, so this shows that the
    // refusal came from the size.
    EXPECT_FLOAT_EQ (processor.mix->getValue(), 0.2f);

    // the longest path a system gives, in characters that each become an 8-byte reference
    PlinthVantaProcessor source;
    setAll (source, otherValues);
    // U+9FFF is 40959 in decimal and is written as "&#40959;", which has 8 characters. 32767 of
    // them take 262136 bytes.
    const auto path = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x9fff), 32767);
    source.setCurrentPresetPath (path);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    // 256 * 1024 is 262144, only 8 bytes more than the path alone, so the rest of the state takes
    // the blob past that size. The bound for state text must leave room for it.
    EXPECT_GT (blob.getSize(), (size_t) 256 * 1024);

    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (processor), valuesOf (source));
    EXPECT_EQ (processor.getCurrentPresetPath(), path);
}
} // namespace
