#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>

/** What every fuzz target sets up once: a data folder of its own (never the user's), no
    news check, and the framework's message manager. */
class FuzzEnvironment
{
public:
    FuzzEnvironment()
    {
        setenv ("PLINTH_TEST_ISOLATED", "1", 1);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }

    ~FuzzEnvironment()
    {
        home.deleteRecursively();
    }

    static FuzzEnvironment& instance()
    {
        static FuzzEnvironment environment;
        return environment;
    }

    juce::File getHome() const { return home; }

private:
    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("plinth-fuzz-" + juce::Uuid().toString()) };
    juce::ScopedJuceInitialiser_GUI framework;
};
