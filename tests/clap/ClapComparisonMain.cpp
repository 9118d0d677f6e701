#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <thread>

// The hosted VST3 posts work to this program's message thread, so the tests run on a worker
// thread while the main thread dispatches messages. Every run gets a data folder of its own.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("plinth-clap-vst3-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    // The hosted plug-ins never ask the real news service from a test.
    setenv ("PLINTH_TEST_ISOLATED", "1", 1);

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
