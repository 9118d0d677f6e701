#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string_view>

// The built plug-in files must hold these texts only in their scrambled form.
namespace
{
const char* const protectedTexts[] = {
    "Sidechain",
    " Services",
    "plugins/plinth-vanta",
};

struct BuiltPlugin
{
    const char* format;
    const char* path;
};

const BuiltPlugin builtPlugins[] = {
    { "VST3", PLINTH_VST3_BINARY },
    { "VST2", PLINTH_VST2_BINARY },
};

bool contains (const juce::MemoryBlock& data, std::string_view text)
{
    return std::string_view (static_cast<const char*> (data.getData()), data.getSize()).find (text) != std::string_view::npos;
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

        for (auto* text : protectedTexts)
            EXPECT_FALSE (contains (data, text)) << plugin.format << " holds \"" << text << "\"";
    }
}
