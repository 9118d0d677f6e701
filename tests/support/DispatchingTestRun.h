#pragma once

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <thread>

/** Runs every test on a worker thread while the main thread dispatches messages: hosted
    plug-ins post work to the message thread and wait for it. */
inline int runAllTestsWhileDispatchingMessages()
{
    int result = 1;
    juce::ScopedJuceInitialiser_GUI framework;

    std::thread tests ([&result]
    {
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    tests.join();
    return result;
}
