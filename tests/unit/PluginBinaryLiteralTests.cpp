#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>

// The built plug-in files must hold these texts only in their scrambled form.
namespace
{
const char* const protectedTexts[] = {
    "Sidechain",
    " Services",
    "plugins/plinth-vanta",
    "news.brightmoss",
    "plugins/v1/news",
    "BRIGHTMOSS_NEWS_V1",
    "Wq3.Nz",
    "J2L5gbVmsc",
    "3c506c696e7468",
    "5f5345",
    "The preset was not saved",
    "/Presets/",
    // the notification window's placeholders and the About window's credits
    "Notifications disabled",
    "to see the latest news",
    "No news today",
    "new versions will appear here",
    "Brightmoss Audio",
    "our testers",
    "Brightmoss Design",
    // the options menu's labels
    "Clipboard Actions",
    "Copy to Clipboard",
    "Paste from Clipboard",
    "Swap Mouse Buttons",
    "GPU Acceleration",
    "Image Adjustments",
    "Visit Website",
};

// Plain texts of other roles that contain a protected text: the side-chain switch's
// settings key is stored plainly, and the module's symbol table names the window's toggle.
const std::pair<const char*, const char*> plainContainers[] = {
    { "Sidechain", "DisableSidechain" },
    { "Sidechain", "toggleSidechain" },
};

struct BuiltPlugin
{
    const char* format;
    const char* path;
};

const BuiltPlugin builtPlugins[] = {
    { "VST3", PLINTH_VST3_BINARY },
    { "VST2", PLINTH_VST2_BINARY },
    { "CLAP", PLINTH_CLAP_BINARY },
};

size_t countOf (const juce::MemoryBlock& data, std::string_view text)
{
    const std::string_view all (static_cast<const char*> (data.getData()), data.getSize());
    size_t count = 0;

    for (auto at = all.find (text); at != std::string_view::npos; at = all.find (text, at + 1))
        ++count;

    return count;
}

bool contains (const juce::MemoryBlock& data, std::string_view text)
{
    auto count = countOf (data, text);

    for (const auto& [inner, container] : plainContainers)
        if (text == inner)
            count -= std::min (count, countOf (data, container));

    return count > 0;
}
} // namespace

TEST (PluginBinary, HoldsNoProtectedLiteralAsPlainText)
{
    for (const auto& plugin : builtPlugins)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (juce::File (plugin.path).loadFileAsData (data)) << plugin.path;

        // the scan sees the module's texts at all
        ASSERT_TRUE (contains (data, "Plinth Vanta")) << plugin.format;
        ASSERT_TRUE (contains (data, "BrightmossPN")) << plugin.format;

        for (auto* text : protectedTexts)
            EXPECT_FALSE (contains (data, text)) << plugin.format << " holds \"" << text << "\"";
    }
}
