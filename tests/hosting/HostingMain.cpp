#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <juce_events/juce_events.h>

// The tests run on the main thread, which is the host's message thread: hosts load plug-ins
// and call their parameters, programs and state there, and the tests run its loop
// themselves where they wait for news that comes through it. Their blocks run there too,
// as in a host's render of a song: no other thread calls the plug-in.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-hosting-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
