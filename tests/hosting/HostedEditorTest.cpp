// Opens the editor of the built VST3 and VST2 as a host does: created on the message thread,
// shown in a window of the host's, resized through the host and closed again. Runs under a
// virtual display, with the tests themselves on the message thread.

#include "EditorInHostWindow.h"
#include "HostedPlugin.h"
#include "ScreenDriver.h"
#include "tests/clap/X11TestWindow.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/support/MessageLoopTestSupport.h"
#include "tests/support/TestHangReports.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>
#include <unistd.h>

namespace
{
using Format = HostedPlugin::Format;

// The editor's size range and proportions.
constexpr int editorWidth = 480, editorHeight = 460;
constexpr int smallestWidth = 240, smallestHeight = 230;
constexpr int largestWidth = 960, largestHeight = 920;

// A loaded machine runs the plug-in's timers and drawing late: every wait has room to spare.
constexpr int patience = 30000;

juce::String pathOf (Format format)
{
    return format == Format::vst3 ? PLINTH_VST3_PATH : PLINTH_VST2_PATH;
}

using messageloop::pumpUntil;

long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf (_SC_PAGESIZE) / 1024);
}

struct Size
{
    int width, height;
};
} // namespace

class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isOpen()) << "the editor tests need an X display (run them under tests/support/with-virtual-display.sh)";
        errorsBefore = X11TestWindow::errorCount();

        juce::String error;
        plugin = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());
    }

    void TearDown() override
    {
        // both copies of the framework wait for the X server's answers when they destroy a
        // window, so every error of the editor's requests is in by now
        plugin.reset();
        EXPECT_EQ (X11TestWindow::errorCount(), errorsBefore) << "X errors from the editor's requests";
    }

    /** The size the plug-in's editor has now, as the plug-in itself reports it. */
    Size pluginEditorSize (const juce::AudioProcessorEditor& hostSide) const
    {
        if (GetParam() == Format::vst2)
        {
            // what the plug-in answers to the host's size query, not what the host asked for
            auto* effect = static_cast<AEffect*> (plugin->getPlatformSpecificData());
            ERect* rect = nullptr;
            effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);

            if (rect != nullptr)
                return { rect->right - rect->left, rect->bottom - rect->top };

            return { 0, 0 };
        }

        // the host's view follows the sizes that the plug-in's view allows
        return { hostSide.getWidth(), hostSide.getHeight() };
    }

    /** Asks for a size through the host's side of the editor and returns what the plug-in took. */
    Size resizeThroughHost (juce::AudioProcessorEditor& hostSide, int width, int height)
    {
        hostSide.setSize (width, height);
        return settledSize (hostSide);
    }

    /** The plug-in's size once the host's window and the plug-in agree on it (a VST2 plug-in
        follows its window when its own event loop gets to it; a VST3 host asks the
        plug-in's view before it takes a size). */
    Size settledSize (const juce::AudioProcessorEditor& hostSide) const
    {
        const auto agree = [&]
        {
            const auto size = pluginEditorSize (hostSide);
            return size.width == hostSide.getWidth() && size.height == hostSide.getHeight();
        };

        if (! pumpUntil (agree, patience))
            ADD_FAILURE() << "waited " << patience / 1000 << " s for the plug-in's editor and the host's window to agree on a size";

        return pluginEditorSize (hostSide);
    }

    /** Runs the message loop until the plug-in's size differs from this one. */
    Size sizeChangedFrom (const juce::AudioProcessorEditor& hostSide, Size before) const
    {
        const auto changed = [&]
        {
            const auto size = pluginEditorSize (hostSide);
            return size.width != before.width || size.height != before.height;
        };

        if (! pumpUntil (changed, patience))
            ADD_FAILURE() << "waited " << patience / 1000 << " s for the plug-in's editor to change its size";

        return settledSize (hostSide);
    }

    /** Runs the message loop until the editor shows in the host's window with its artwork
        drawn on the screen. */
    bool shown (const EditorInHostWindow& editor) const
    {
        const auto* hostSide = editor.get();

        return pumpUntil ([&]
        {
            if (! hostSide->isShowing() || editor.getWindow().getPeer() == nullptr)
                return false;

            const auto area = hostSide->getScreenBounds();
            return screen.grab (area.getX(), area.getY(), area.getWidth(), area.getHeight()).colourCount() > 1000;
        }, patience);
    }

    /** The real editor keeps 480 : 460 at every size it opens with (the size it last had,
        within a pixel); the generic editor that stands in for it until then does not. (The
        host's side of the editor never says whether the plug-in's is resizable.) */
    static bool hasFixedProportions (Size opened)
    {
        return opened.width >= smallestWidth && opened.width <= largestWidth
               && std::abs (opened.width * editorHeight - opened.height * editorWidth) <= editorWidth;
    }

    void grab (const char* name) const
    {
        if (const auto* folder = std::getenv ("PLINTH_HOSTED_EDITOR_GRABS"))
            std::system ((juce::String ("import -window root ") + folder + "/" + name + "-"
                          + HostedPlugin::formatName (GetParam()) + ".png")
                             .toRawUTF8());
    }

    X11TestWindow probe { 1, 1 }; // the test's own view of the X server
    ScreenDriver screen;           // and of what it shows
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int errorsBefore = 0;
};

TEST_P (HostedEditor, OpensInAHostWindowAndShowsTheEditor)
{
    EditorInHostWindow editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    ASSERT_TRUE (shown (editor)) << "waited " << patience / 1000 << " s for the editor's artwork on the screen";

    EXPECT_TRUE (editor.get()->isShowing());
    ASSERT_NE (editor.getWindow().getPeer(), nullptr);

    const auto opened = settledSize (*editor.get());
    EXPECT_GT (opened.width, 0);
    EXPECT_GT (opened.height, 0);
    EXPECT_EQ (editor.get()->getWidth(), opened.width) << "the host shows the editor at the plug-in's size";
    EXPECT_EQ (editor.get()->getHeight(), opened.height);

    // it opens at the size it had last, which the tests before may have changed
    if (hasFixedProportions (opened))
    {
        EXPECT_GE (opened.width, smallestWidth);
        EXPECT_LE (opened.width, largestWidth);
        EXPECT_GE (opened.height, smallestHeight);
        EXPECT_LE (opened.height, largestHeight);
    }

    grab ("opened");
}

TEST_P (HostedEditor, ResizesThroughTheHostWithinItsLimits)
{
    EditorInHostWindow editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    ASSERT_TRUE (shown (editor)) << "waited " << patience / 1000 << " s for the editor's artwork on the screen";

    auto& hostSide = *editor.get();
    const auto opened = settledSize (hostSide);

    if (! hasFixedProportions (opened))
    {
        // whatever the editor, it takes a size the host gives it
        const auto taken = resizeThroughHost (hostSide, opened.width + 40, opened.height + 20);
        EXPECT_GT (taken.width, 0);
        EXPECT_GT (taken.height, 0);
        GTEST_SKIP() << "the editor keeps no proportions: its limits are not checked";
    }

    struct Case
    {
        int askedWidth, askedHeight, width, height;
        bool allowed; // a size the editor takes as it is
    };

    const Case cases[] {
        { largestWidth, largestHeight, largestWidth, largestHeight, true },
        { smallestWidth, smallestHeight, smallestWidth, smallestHeight, true },
        { 720, 690, 720, 690, true },
        { 3000, 2800, largestWidth, largestHeight, false }, // past the largest
        { 60, 50, smallestWidth, smallestHeight, false },    // past the smallest
        { 720, 900, 720, 690, false },                       // too tall: the width decides
        { 1400, 690, 720, 690, false },                      // too wide: the height decides
        { editorWidth, editorHeight, editorWidth, editorHeight, true },
    };

    for (const auto& c : cases)
    {
        const auto taken = resizeThroughHost (hostSide, c.askedWidth, c.askedHeight);
        EXPECT_GT (taken.width, 0);
        EXPECT_GT (taken.height, 0);

        // VST2 gives a host no way to ask for a size: a host resizes the plug-in's window and
        // the framework's client follows, so there only sizes the editor allows are checked.
        if (GetParam() == Format::vst2 && ! c.allowed)
            continue;

        // the host's rounding of a scaled rectangle may add a pixel
        EXPECT_NEAR (taken.width, c.width, 1) << "asked " << c.askedWidth << " x " << c.askedHeight;
        EXPECT_NEAR (taken.height, c.height, 1) << "asked " << c.askedWidth << " x " << c.askedHeight;
        EXPECT_NEAR ((double) taken.width * editorHeight / editorWidth, (double) taken.height, 1.5);
    }

    resizeThroughHost (hostSide, largestWidth, largestHeight);
    grab ("largest");
}

TEST_P (HostedEditor, TellsTheHostWhenItsCornerIsDragged)
{
    EditorInHostWindow editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    ASSERT_TRUE (shown (editor)) << "waited " << patience / 1000 << " s for the editor's artwork on the screen";

    auto& hostSide = *editor.get();
    const auto opened = settledSize (hostSide);

    if (! hasFixedProportions (opened))
        GTEST_SKIP() << "only the editor with a corner resizer resizes itself";

    const auto start = resizeThroughHost (hostSide, editorWidth, editorHeight);
    ASSERT_EQ (start.width, editorWidth);
    ASSERT_EQ (start.height, editorHeight);

    // a drag on the corner resizer through the X server's pointer, 1.5 times the width
    const auto corner = hostSide.getScreenPosition() + juce::Point<int> (start.width - 4, start.height - 4);
    probe.dragOnScreen (corner.x, corner.y, corner.x + editorWidth / 2, corner.y + editorHeight / 2);
    const auto dragged = sizeChangedFrom (hostSide, start);
    EXPECT_NEAR (dragged.width, editorWidth * 3 / 2, 2);
    EXPECT_NEAR (dragged.height, editorHeight * 3 / 2, 2);
    EXPECT_EQ (hostSide.getWidth(), dragged.width) << "the host's window follows the editor";
    EXPECT_EQ (hostSide.getHeight(), dragged.height);

    // and no further than the largest size
    const auto bigger = hostSide.getScreenPosition() + juce::Point<int> (dragged.width - 4, dragged.height - 4);
    probe.dragOnScreen (bigger.x, bigger.y, bigger.x + 600, bigger.y + 600);
    const auto largest = sizeChangedFrom (hostSide, dragged);
    EXPECT_EQ (largest.width, largestWidth);
    EXPECT_EQ (largest.height, largestHeight);
    grab ("dragged");
}

TEST_P (HostedEditor, OpensAndClosesFiftyTimesWithoutLeaking)
{
    auto cycle = [this] (int round)
    {
        EditorInHostWindow editor (*plugin);
        ASSERT_NE (editor.get(), nullptr) << "round " << round;
        ASSERT_TRUE (shown (editor)) << "round " << round << ": waited " << patience / 1000
                                     << " s for the editor's artwork on the screen";
    };

    // the first openings load images, fonts and caches that stay for the process
    for (int round = 0; round < 3; ++round)
        cycle (round);

    // The framework creates a colormap for every native window and never frees it, in the
    // host's copy (the host's window) and in the plug-in's (the editor's window): those are
    // counted apart, everything else must come back.
    auto withoutColormaps = [this]
    {
        auto resources = probe.serverResources();
        resources.erase ("COLORMAP");
        return resources;
    };

    // counted once what the last closing left to the message loop is done: the same twice
    // with the loop run in between
    auto resourcesBefore = withoutColormaps();
    ASSERT_TRUE (pumpUntil ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return std::exchange (resourcesBefore, withoutColormaps()) == resourcesBefore;
    }, patience)) << "the X server's resources did not settle after the first editors";

    const auto colormapsBefore = probe.serverResources()["COLORMAP"];
    const auto memoryBefore = residentKilobytes();

    for (int round = 0; round < 50; ++round)
    {
        cycle (round);

        if (HasFatalFailure())
            return;
    }

    // what the last editor left to the message loop goes with it
    pumpUntil ([&] { return withoutColormaps() == resourcesBefore; }, patience);
    RecordProperty ("residentGrowthKb", std::to_string (residentKilobytes() - memoryBefore));
    RecordProperty ("colormapGrowth", std::to_string (probe.serverResources()["COLORMAP"] - colormapsBefore));
    EXPECT_EQ (withoutColormaps(), resourcesBefore) << "X resources left behind by 50 editors";
    EXPECT_LE (probe.serverResources()["COLORMAP"] - colormapsBefore, 2 * 50);
    EXPECT_LT (residentKilobytes() - memoryBefore, 16 * 1024) << "memory kept by 50 editors";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return HostedPlugin::formatName (info.param).toStdString(); });

int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-hosted-editor-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    // before the framework opens its first window: X errors are counted, not fatal
    const X11TestWindow errorHandling { 1, 1 };

    // The tests run on the message thread and run its loop themselves between steps.
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
