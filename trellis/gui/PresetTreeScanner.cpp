/*
 * Hands numbered requests to a worker thread and finished listings back, all through fields under
 * one mutex. Three counters drive it: the worker sleeps until the latest request passes the
 * started one, and waiters sleep until the finished one reaches theirs. Both sleep on the same
 * condition variable, so each change wakes all.
 */
#include "trellis/gui/PresetTreeScanner.h"

namespace trellis
{
namespace
{
// A scan asks to stop between every two entries; only a file system that hangs inside one
// call keeps it longer, and then the framework ends the thread.
constexpr int stopMilliseconds = 4000;
} // namespace

PresetTreeScanner::PresetTreeScanner (MenuMaker menuMaker, std::function<void()> listed)
    : juce::Thread ("Preset tree scanner"), makeMenu (std::move (menuMaker)), onListed (std::move (listed))
{
}

PresetTreeScanner::~PresetTreeScanner()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        exiting = true;
    }

    changed.notify_all();
    signalThreadShouldExit();
    stopThread (stopMilliseconds);
    // Comes last, because a thread still running could trigger another update.
    cancelPendingUpdate();
}

int PresetTreeScanner::request (const juce::File& root, const PresetTree::Limits& limits)
{
    int number = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);
        wantedRoot = root;
        wantedLimits = limits;
        number = ++latestRequest;
    }

    changed.notify_all();

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);

    return number;
}

int PresetTreeScanner::getLatestRequest() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return latestRequest;
}

bool PresetTreeScanner::waitForListing (int requestNumber, int milliseconds)
{
    std::unique_lock<std::mutex> guard (lock);
    // Tests the counter, not the stored listing, so it stays true after the listing has been
    // taken.
    return changed.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, milliseconds)),
                             [&] { return finishedRequest >= requestNumber; });
}

std::optional<PresetTreeScanner::Listing> PresetTreeScanner::takeListing()
{
    const std::lock_guard<std::mutex> guard (lock);
    auto taken = std::move (finished);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied listing.
    finished.reset();
    return taken;
}

void PresetTreeScanner::run()
{
    for (;;)
    {
        juce::File root;
        PresetTree::Limits limits;
        int number = 0;

        {
            std::unique_lock<std::mutex> guard (lock);
            // If requests 4 and 5 arrive during scan 3, the next round starts at 5, which also
            // satisfies a waiter for 4.
            changed.wait (guard, [this] { return exiting || latestRequest > startedRequest; });

            if (exiting)
                return;

            root = wantedRoot;
            limits = wantedLimits;
            number = startedRequest = latestRequest;
        }

        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto tree = PresetTree::scan (root, limits, [this] { return threadShouldExit(); });

        if (tree.stopped)
            return;

        // Runs without the lock, so request() is not held up while the menu is built.
        auto menu = makeMenu (tree);
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;

        {
            const std::lock_guard<std::mutex> guard (lock);
            finished = Listing { std::move (tree), std::move (menu), number, took };
            finishedRequest = number;
        }

        changed.notify_all();
        triggerAsyncUpdate();
    }
}

void PresetTreeScanner::handleAsyncUpdate()
{
    if (onListed != nullptr)
        onListed();
}

} // namespace trellis
