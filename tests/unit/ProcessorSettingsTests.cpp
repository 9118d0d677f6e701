/*
 * Checks what the processor's constructor takes from two settings files, one for the plugin and
 * one for the maker. The parameterised test writes attributes into a temporary data home,
 * constructs a processor and compares its members. The files have to be in place before that, as
 * they are loaded during construction. The last test puts named pipes at both paths and does its
 * work in a child process, so that a hang ends as a failed test.
 */
#include "plugin/PlinthVantaProcessor.h"

#include "tests/unit/ChildProcess.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct StoredSettings
{
    const char* name;
    // An empty attribute text means that the file is not written at all, so that case covers a
    // missing file. The members after the two texts are the values expected once they are loaded
    // and clamped.
    const char* pluginAttributes;
    const char* makerAttributes;
    double windowSize;
    float brightness, contrast;
    bool animation, disableSidechain, leftHanded, accelerateGui;
};

// Google Test finds this overload by its name and argument type. Without it, a failure would print
// the raw bytes of the struct.
void PrintTo (const StoredSettings& stored, std::ostream* os)
{
    *os << stored.name;
}

class ProcessorSettingsTest : public testing::TestWithParam<StoredSettings>
{
protected:
    // As a fixture member it redirects the data folder before the test body constructs the
    // processor.
    ScopedDataHome home;
};

TEST_P (ProcessorSettingsTest, ConstructionLoadsClampedSettings)
{
    const auto& stored = GetParam();
    home.getSettingsFolder().createDirectory();

    if (*stored.pluginAttributes != 0)
    {
        ASSERT_TRUE (home.getPluginSettingsFile().replaceWithText (juce::String ("<PlinthVanta_GLOBAL_SETTINGS ") + stored.pluginAttributes + "/>"));
    }

    if (*stored.makerAttributes != 0)
    {
        ASSERT_TRUE (home.getMakerSettingsFile().replaceWithText (juce::String ("<BRIGHTMOSS_GLOBAL_SETTINGS ") + stored.makerAttributes + "/>"));
    }

    PlinthVantaProcessor processor;

    EXPECT_DOUBLE_EQ (processor.editorPreferences.windowSize, stored.windowSize);
    EXPECT_FLOAT_EQ (processor.editorPreferences.brightness, stored.brightness);
    EXPECT_FLOAT_EQ (processor.editorPreferences.contrast, stored.contrast);
    EXPECT_EQ (processor.animation.load(), stored.animation);
    EXPECT_EQ (processor.disableSidechain.load(), stored.disableSidechain);
    EXPECT_EQ (processor.editorPreferences.leftHandedMouse, stored.leftHanded);
    EXPECT_EQ (processor.editorPreferences.accelerateGui, stored.accelerateGui);
}

// Window size is held to 0.5 to 2, brightness and contrast to -0.5 to 0.5. "big" and "nan" count
// as 0, which for the window size is then raised to 0.5, while infinite values stop at the nearer
// limit.
INSTANTIATE_TEST_SUITE_P (
    StoredValues, ProcessorSettingsTest,
    testing::Values (
        StoredSettings { "Nothing", "", "", 1.0, 0.0f, 0.0f, true, false, false, false },
        StoredSettings { "Above", R"(WindowSize="3.5" Brightness="-0.8" Contrast="0.7")", "", 2.0, -0.5f, 0.5f, true, false, false, false },
        StoredSettings { "Below", R"(WindowSize="0.1" Brightness="0.25" Contrast="-1")", "", 0.5, 0.25f, -0.5f, true, false, false, false },
        StoredSettings { "Texts", R"(WindowSize="big" Animation="0" DisableSidechain="1")", "", 0.5, 0.0f, 0.0f, false, true, false, false },
        StoredSettings { "NonFinite", R"(WindowSize="nan" Brightness="inf" Contrast="-1e400")", R"(BM-LHMouse="yes" BM-AccelerateGUI="1")", 0.5, 0.5f, -0.5f, true, false, true, true },
        StoredSettings { "Infinite", R"(WindowSize="1e400")", "", 2.0, 0.0f, 0.0f, true, false, false, false },
        StoredSettings { "InRange", R"(WindowSize="1.25")", R"(BM-LHMouse="0" BM-AccelerateGUI="no")", 1.25, 0.0f, 0.0f, true, false, false, false }),
    [] (const testing::TestParamInfo<StoredSettings>& testInfo) { return std::string (testInfo.param.name); });
} // namespace

namespace
{
bool isPipe (const juce::File& file)
{
    struct stat info {};
    // lstat looks at the path itself and does not follow a link. If the call fails, the answer is
    // false.
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

TEST (ProcessorSettingsFiles, APipeAtEitherSettingsPathNeitherHoldsConstructionNorIsReplaced)
{
    const ScopedDataHome home;
    ASSERT_TRUE (home.getSettingsFolder().createDirectory());

    for (const auto& file : { home.getPluginSettingsFile(), home.getMakerSettingsFile() })
        ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    // opening a pipe for reading waits for a writer for ever: the watchdog ends the child
    const auto result = runWithWatchdog (30, []
    {
        PlinthVantaProcessor processor;
        const auto defaults = processor.editorPreferences.windowSize == 1.0 && processor.animation.load();
        processor.editorPreferences.windowSize = 1.5;
        // The exit code is all the parent learns from the child: 0 means that the defaults were in
        // force and that the save reported failure.
        return defaults && ! processor.saveGuiSettings() ? 0 : 1;
    });

    EXPECT_EQ (result, 0);
    // A save that swaps a new file into place would have removed the pipe, so the file type is
    // checked after the child has ended.
    EXPECT_TRUE (isPipe (home.getPluginSettingsFile()));
    EXPECT_TRUE (isPipe (home.getMakerSettingsFile()));
}
} // namespace
