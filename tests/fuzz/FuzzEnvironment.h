#pragma once

#include "tests/support/IsolatedTestRun.h"

#include <juce_events/juce_events.h>

/** What every fuzz target sets up once: a data folder of its own (never the user's), no
    news check, and the framework's message manager. */
class FuzzEnvironment
{
public:
    static FuzzEnvironment& instance()
    {
        static FuzzEnvironment environment;
        return environment;
    }

    juce::File getHome() const { return juce::File (isolation.getHome().string()); }

private:
    FuzzEnvironment() = default;

    IsolatedTestRun isolation { "plinth-fuzz" };
    juce::ScopedJuceInitialiser_GUI framework;
};
