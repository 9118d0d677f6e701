/*
 * Finds the plug-ins in a file and creates the first one. Loading starts with a scan, whose format
 * object is dropped; a second one creates the instance from the first description.
 */
#include "HostedPlugin.h"

namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (HostedPlugin::Format format)
{
    if (format == HostedPlugin::Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

   #if JUCE_PLUGINHOST_LV2
    if (format == HostedPlugin::Format::lv2)
        return std::make_unique<juce::LV2PluginFormat>();
   #endif

    // Reached for vst2, and also for lv2 when JUCE_PLUGINHOST_LV2 is off.
    return std::make_unique<juce::VSTPluginFormat>();
}
} // namespace

juce::String HostedPlugin::formatName (Format format)
{
    switch (format)
    {
        case Format::vst3: return "VST3";
        case Format::lv2:  return "LV2";
        case Format::vst2: break;
    }

    return "VST";
}

juce::OwnedArray<juce::PluginDescription> HostedPlugin::scan (Format format, const juce::String& path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    makeFormat (format)->findAllTypesForFile (found, path);
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load (Format format, const juce::String& path,
                                                               double sampleRate, int blockSize,
                                                               juce::String& error)
{
    auto types = scan (format, path);

    // Has to come before types[0] is dereferenced, which is null for an empty array; a later
    // failure gets its text from the framework through error.
    if (types.isEmpty())
    {
        error = "no plug-in found in " + path;
        return {};
    }

    return makeFormat (format)->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}
