/*
 * Counts nested starts and stops of the framework under one mutex, so the initialiser object lives
 * exactly while the count is above zero. Thread attachment and message dispatch use the existing
 * message manager and do nothing when there is none.
 */
#include "plugin/clap/ClapJuceRuntime.h"

#include "plugin/clap/ClapWindowSystem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace
{
std::mutex runtimeMutex;
int acquireCount = 0;
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
} // namespace

bool ClapJuceRuntime::acquire()
{
    const std::lock_guard<std::mutex> lock (runtimeMutex);

    if (acquireCount++ == 0)
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    return true;
}

void ClapJuceRuntime::release()
{
    const std::lock_guard<std::mutex> lock (runtimeMutex);

    // A release without a matching acquire is ignored, so the count never goes below zero.
    if (acquireCount == 0)
        return;

    if (--acquireCount == 0)
        initialiser.reset();
}

bool ClapJuceRuntime::isRunning()
{
    const std::lock_guard<std::mutex> lock (runtimeMutex);
    return acquireCount > 0;
}

void ClapJuceRuntime::attachToCurrentThread()
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            messageManager->setCurrentThreadAsMessageThread();
}

void ClapJuceRuntime::dispatchPendingMessages()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // The window system's pending events are dispatched only from the message thread.
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    ClapWindowSystem::dispatchPendingEvents();
}
