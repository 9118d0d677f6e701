#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <juce_events/juce_events.h>

// The tests run on the main thread: the VST3 host's message thread, and the CLAP host's
// main thread. The blocks of both run on it too, marked as the CLAP audio thread.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-clap-vst3-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
