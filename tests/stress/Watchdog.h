#pragma once

#include "tests/support/HangReporter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

/** Ends the program when the code it watches stops making progress, after printing the
    stage and the stacks of all threads: a plug-in that hangs in a call would otherwise hold
    the test run until the runner's own time-out. beat() is lock-free and allocates nothing,
    so the audio thread may call it. */
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limitToUse) : limit (limitToUse)
    {
        thread = std::thread ([this] { watch(); });
    }

    ~Watchdog()
    {
        {
            const std::scoped_lock sl (lock);
            stopping = true;
        }

        wake.notify_all();
        thread.join();
    }

    void beat() noexcept { beats.fetch_add (1, std::memory_order_relaxed); }

    /** What runs now, named in the report of a hang. */
    void setStage (const std::string& stageToReport)
    {
        const std::scoped_lock sl (lock);
        stage = stageToReport;
        beat();
    }

private:
    void watch()
    {
        auto seen = beats.load();
        auto lastChange = std::chrono::steady_clock::now();
        std::unique_lock ul (lock);

        while (! wake.wait_for (ul, std::chrono::milliseconds (100), [this] { return stopping; }))
        {
            const auto now = std::chrono::steady_clock::now();

            if (const auto current = beats.load(); current != seen)
            {
                seen = current;
                lastChange = now;
            }
            else if (now - lastChange > limit)
            {
                std::fprintf (stderr, "\nHANG: no progress for %lld s in: %s\nThe stacks of all threads follow.\n",
                              (long long) limit.count(), stage.c_str());
                std::fflush (stderr);
                HangReporter::printAllStacks();
                std::_Exit (3);
            }
        }
    }

    const std::chrono::seconds limit;
    std::atomic<unsigned long long> beats { 0 };
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::string stage;
    std::thread thread;
};
