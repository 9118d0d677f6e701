// What the Linux hosting tests cannot show for the Windows DLLs: their entry points, texts
// that cross the DLL boundary as UTF-16, a block with the side chain, the data folder that
// the shell names, and the editor in a window of the host's. Runs under Wine, on the main
// thread, which is the host's message thread (WindowsHostMain.cpp).

#include "EditorInHostWindow.h"
#include "HostedPlugin.h"
#include "tests/support/MessageLoopTestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <vector>

#include <windows.h>
#include <shlobj.h>

// after the framework's headers, which include the system's their own way
#include "ScreenGrab.h"

namespace
{
using Format = HostedPlugin::Format;
using Set = juce::AudioChannelSet;

juce::String pathOf (Format format)
{
    return format == Format::vst3 ? PLINTH_VST3_PATH : PLINTH_VST2_PATH;
}

std::string nameOf (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}

/** What the shell gives the plug-in as the machine's shared documents folder. */
juce::File commonDocumentsFolder()
{
    WCHAR buffer[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, buffer, CSIDL_COMMON_DOCUMENTS, FALSE))
        return {};

    return juce::File (juce::String (buffer));
}

constexpr int rateIndex = 0, phaseIndex = 1, waveIndex = 2, vantaIndex = 8, speedIndex = 9;
} // namespace

class WindowsPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        plugin.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (WindowsPlugin, ExportsTheEntryPointsOfItsFormat)
{
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (pathOf (GetParam())));

    const auto names = GetParam() == Format::vst3 ? juce::StringArray { "GetPluginFactory", "InitDll", "ExitDll" }
                                                  : juce::StringArray { "VSTPluginMain" };

    for (const auto& name : names)
        EXPECT_NE (library.getFunction (name), nullptr) << name;
}

TEST_P (WindowsPlugin, FormatsAndParsesTextsThroughTheDll)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    const Case cases[] { { rateIndex, 0.0f, "4 BARS" },        { rateIndex, 1.0f, "1/32" },
                         { phaseIndex, 0.5f, "180\xc2\xb0" },  { waveIndex, 0.5f, "SQUARE" },
                         { vantaIndex, 0.0f, "Stop" },         { speedIndex, 1.0f, "10.00sec" } };

    for (const auto& c : cases)
    {
        auto* parameter = plugin->getParameters()[c.index];
        const auto expected = juce::String (juce::CharPointer_UTF8 (c.text));

        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (parameter->getText (c.value, 100), expected) << c.index;
            EXPECT_EQ (parameter->getText (parameter->getValueForText (expected), 100), expected) << c.index;
        }
        else
        {
            // a VST2 plug-in only formats its current value
            parameter->setValueNotifyingHost (c.value);
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected) << c.index;
        }
    }
}

TEST_P (WindowsPlugin, ProcessesABlockWithTheSideChainAndReportsItsLatency)
{
    if (GetParam() == Format::vst3)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { Set::stereo(), Set::stereo() };
        layout.outputBuses = { Set::stereo() };
        ASSERT_TRUE (plugin->setBusesLayout (layout));
    }

    // the VST2 plug-in always has the side-chain pair after the main pair
    ASSERT_EQ (plugin->getTotalNumInputChannels(), 4);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (float) (block * 512 + i) / 48000.0f;
            buffer.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * t));
            buffer.setSample (1, i, -buffer.getSample (0, i));
            buffer.setSample (2, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * t));
            buffer.setSample (3, i, buffer.getSample (2, i));
        }

        plugin->processBlock (buffer, midi);

        auto peak = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "block " << block << ", channel " << channel;
                peak = juce::jmax (peak, std::abs (buffer.getSample (channel, i)));
            }
        }

        EXPECT_LE (peak, 2.0f) << "block " << block;
    }

    // the latency news reaches the host through its message loop
    EXPECT_TRUE (messageloop::pumpUntil ([this] { return plugin->getLatencySamples() != 0; }))
        << "waited 10 s for the host to hear of the latency";
    EXPECT_EQ (plugin->getLatencySamples(), 3);
    plugin->releaseResources();
}

TEST_P (WindowsPlugin, KeepsItsDataUnderTheCommonDocumentsFolder)
{
    const auto documents = commonDocumentsFolder();
    ASSERT_TRUE (documents.isDirectory()) << documents.getFullPathName();
    EXPECT_TRUE (documents.getChildFile ("Brightmoss").isDirectory()) << documents.getFullPathName();
}

/** A plug-in made, asked about its editor and deleted on the message thread, as a host does
    with a plug-in whose editor it shows. */
class WindowsEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostedPlugin::load (GetParam(), pathOf (GetParam()), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        plugin.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (WindowsEditor, OpensAndClosesInAHostWindow)
{
    // asking a VST3 makes it create a view and its editor, which belong to the message thread
    ASSERT_TRUE (plugin->hasEditor());

    for (int opening = 0; opening < 2; ++opening)
    {
        auto host = std::make_unique<EditorInHostWindow> (*plugin);
        ASSERT_NE (host->get(), nullptr) << "opening " << opening;
        auto& window = host->getWindow();

        // the editor builds its widgets and draws its first frames while the loop runs
        const auto artworkOnScreen = [&]
        {
            return window.isShowing() && window.getPeer() != nullptr
                && ScreenGrab ((HWND) window.getPeer()->getNativeHandle()).countColours() > 1000;
        };

        EXPECT_TRUE (messageloop::pumpUntil (artworkOnScreen))
            << "waited 10 s for the editor's artwork on screen, opening " << opening;
        EXPECT_TRUE (window.isShowing());
        EXPECT_NE (window.getPeer(), nullptr);

        // at the size it had last, which the CLAP editor tests in this Wine prefix change:
        // within its limits, in its proportions
        const auto width = host->get()->getWidth(), height = host->get()->getHeight();
        EXPECT_GE (width, 240);
        EXPECT_LE (width, 960);
        EXPECT_NEAR (height, width * 460 / 480, 1) << width << " x " << height;
        EXPECT_EQ (plugin->getActiveEditor(), host->get());

        host.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, WindowsPlugin, ::testing::Values (Format::vst3, Format::vst2), nameOf);
INSTANTIATE_TEST_SUITE_P (Formats, WindowsEditor, ::testing::Values (Format::vst3, Format::vst2), nameOf);
