#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** The host's audio thread, as long as this lives: one thread that runs the jobs (blocks)
    that the message thread hands it, one at a time. While a job runs, the message thread
    goes on with its own loop (idle), as a host's does while its audio thread plays. */
class AudioThread
{
public:
    AudioThread() : thread ([this] { serve(); }) {}

    ~AudioThread()
    {
        {
            const std::scoped_lock sl (lock);
            stopping = true;
        }

        changed.notify_all();
        thread.join();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    /** Message thread: runs the job on the audio thread and returns when it is done,
        calling idle about every millisecond meanwhile. */
    void run (const std::function<void()>& job, const std::function<void()>& idle)
    {
        std::unique_lock ul (lock);
        pending = &job;
        changed.notify_all();

        while (pending != nullptr || running)
        {
            changed.wait_for (ul, std::chrono::milliseconds (1));

            if (pending == nullptr && ! running)
                break;

            ul.unlock();
            idle();
            ul.lock();
        }
    }

    std::thread::id id() const noexcept { return thread.get_id(); }

private:
    void serve()
    {
        std::unique_lock ul (lock);

        for (;;)
        {
            changed.wait (ul, [this] { return stopping || pending != nullptr; });

            if (stopping)
                return;

            const auto* job = pending;
            pending = nullptr;
            running = true;
            ul.unlock();
            (*job)();
            ul.lock();
            running = false;
            changed.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* pending = nullptr;
    bool running = false, stopping = false;
    std::thread thread;
};
