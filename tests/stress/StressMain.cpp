#include "StressOptions.h"

#include "tests/clap/X11TestWindow.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

// The tests run on the main thread: the host's message thread, and the CLAP host's main
// thread. They run the blocks on audio threads of their own.
int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-stress-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;

    // before the framework opens its first window: X errors are counted, not fatal
    const X11TestWindow errorHandling { 1, 1 };

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--stress-scale=", 15) == 0)
            StressOptions::scale() = std::max (0.01, std::atof (argv[i] + 15));

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
