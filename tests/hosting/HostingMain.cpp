#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <thread>

// Hosted plug-ins post work to the message thread, so the tests run on a worker thread
// while the main thread dispatches messages. Every run gets a data folder of its own.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("plinth-hosting-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    // The news check never asks the real service from a test, and no request is routed
    // through a proxy: test servers listen on the loopback interface only.
    setenv ("PLINTH_TEST_ISOLATED", "1", 1);

    for (auto* proxy : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
        unsetenv (proxy);

    testing::InitGoogleTest (&argc, argv);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI framework;

        std::thread tests ([&result]
        {
            result = RUN_ALL_TESTS();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

        juce::MessageManager::getInstance()->runDispatchLoop();
        tests.join();
    }

    home.deleteRecursively();
    return result;
}
