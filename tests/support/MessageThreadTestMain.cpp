#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

extern "C" void plinthIgnoreXErrors (void);

// The main of the test programs whose tests run on the message thread, each with a home, a
// data folder and a trash of its own, named by PLINTH_TEST_HOME_NAME.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation (PLINTH_TEST_HOME_NAME);

    if (! isolation.isReady())
        return 1;

    plinthIgnoreXErrors();
    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
