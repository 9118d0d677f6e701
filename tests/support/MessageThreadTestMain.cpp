#include "tests/support/IsolatedTestRun.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

extern "C" void plinthIgnoreXErrors (void);

// Every test runs on the message thread against a data folder of its own.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-editor-tests-home");

    if (! isolation.isReady())
        return 1;

    plinthIgnoreXErrors();
    testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
