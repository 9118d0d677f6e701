#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads a built plug-in file the way a host does, through the framework's plug-in formats. */
class HostedPlugin
{
public:
    enum class Format
    {
        vst3,
        vst2,
        lv2 // the path is the plug-in's URI
    };

    static juce::String formatName (Format format);

    /** The descriptions a host's scan finds in the file; empty when the file does not load. */
    static juce::OwnedArray<juce::PluginDescription> scan (Format format, const juce::String& path);

    /** An instance of the first plug-in in the file, prepared for nothing yet; null and an
        error text when it cannot be created. */
    static std::unique_ptr<juce::AudioPluginInstance> load (Format format, const juce::String& path,
                                                            double sampleRate, int blockSize,
                                                            juce::String& error);
};
