#include "plugin/clap/ClapJuceRuntime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace juce
{
// The framework's Linux message queue; its own plug-in clients drive it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::mutex runtimeMutex;
int acquireCount = 0;
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;

// A message that keeps re-posting itself must not hold the host's main thread forever.
constexpr int maximumMessagesPerDispatch = 1000;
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

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    for (int i = 0; i < maximumMessagesPerDispatch; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
