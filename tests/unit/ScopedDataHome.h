#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points XDG_DATA_HOME at a fresh folder for the life of the object, so a test sees a
    machine on which no settings or presets were ever written. */
class ScopedDataHome
{
public:
    ScopedDataHome()
        : previous (juce::CharPointer_UTF8 (std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : ""))
    {
        root.createDirectory();
        setenv ("XDG_DATA_HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        root.deleteRecursively();
    }

    juce::File getRoot() const { return root; }
    juce::File getMakerFolder() const { return root.getChildFile ("Brightmoss"); }
    juce::File getSettingsFolder() const { return getMakerFolder().getChildFile ("Settings"); }
    juce::File getPluginSettingsFile() const { return getSettingsFolder().getChildFile ("PlinthVanta.brs"); }
    juce::File getMakerSettingsFile() const { return getSettingsFolder().getChildFile ("Brightmoss.brs"); }
    juce::File getPresetsFolder() const { return getMakerFolder().getChildFile ("Presets/PlinthVanta"); }

private:
    juce::String previous;
    // test processes run in parallel: a name of its own for every folder, not merely one
    // that did not exist a moment ago
    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("plinth-data-" + juce::Uuid().toString()) };
};
