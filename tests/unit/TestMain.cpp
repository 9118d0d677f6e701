#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Every test runs against a data folder of its own, never the user's real one, and with
// the framework's message manager available to the code under test.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-tests-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
