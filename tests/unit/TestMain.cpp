#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test runs against a data folder of its own, never the user's real one, and with
// the framework's message manager available to the code under test.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("plinth-tests-home-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    // The news check never asks the real service from a test, and no request is routed
    // through a proxy: test servers listen on the loopback interface only.
    setenv ("PLINTH_TEST_ISOLATED", "1", 1);

    for (auto* proxy : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
        unsetenv (proxy);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
