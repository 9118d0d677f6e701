#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// The tests run on the main thread, the host's message thread, as the Linux hosting tests
// do; they run its loop themselves where they wait for something that comes through it.
int main (int argc, char** argv)
{
    // The plug-ins' data folder is in the Wine prefix that run-under-wine.sh gives this run;
    // the news check never asks the real service. A hang is reported by run-under-wine.sh.
    _putenv_s ("PLINTH_TEST_ISOLATED", "1");

    testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
