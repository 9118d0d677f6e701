#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

/** Ends a test program that runs past its time limit, and prints the stacks of all its
    threads first, so that a hang leaves the evidence of where it hung.

    The limit, in seconds, comes from PLINTH_TEST_TIME_LIMIT (the suite sets it below the
    runner's own time-out); without it nothing is watched, so a long run by hand is left
    alone. On expiry the program names itself and what ran last (setActivity), has gdb print
    every thread's stack (`thread apply all bt`), or, where gdb cannot attach, has every
    thread print its own through a signal, and exits with status 124.

    Uses no framework code and no test framework, so that every test program can use it.
*/
class HangReporter
{
public:
    HangReporter();
    ~HangReporter();

    HangReporter (const HangReporter&) = delete;
    HangReporter& operator= (const HangReporter&) = delete;

    /** What runs now (a test's name), named in the report; copied, any thread. */
    static void setActivity (const char* text) noexcept;

    /** Prints every thread's stack to standard error now, as a hang does. */
    static void printAllStacks();

private:
    void watch (int seconds);

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watcher;
};

//==============================================================================
// The how: inline, so that any test program has it by including this header.

namespace hangreports
{
inline std::mutex activityLock;
inline char activity[512] = "";

inline std::atomic<int> stacksPrinted { 0 };

inline void writeText (const char* text) noexcept
{
    for (auto length = std::strlen (text); length > 0;)
    {
        const auto written = write (STDERR_FILENO, text, length);

        if (written <= 0)
            return;

        text += written;
        length -= (size_t) written;
    }
}

/** The signal handler of the fallback: the interrupted thread prints its own stack.
    backtrace() was called once before, so it loads nothing here. */
inline void printOwnStack (int)
{
    void* frames[96];
    const auto depth = backtrace (frames, 96);

    char number[24];
    auto tid = (unsigned long) syscall (SYS_gettid);
    auto* end = number + sizeof (number) - 1;
    *end = '\0';

    do
    {
        *--end = (char) ('0' + tid % 10);
        tid /= 10;
    } while (tid != 0);

    writeText ("\nThread ");
    writeText (end);
    writeText (":\n");
    backtrace_symbols_fd (frames, depth, STDERR_FILENO);
    stacksPrinted.fetch_add (1);
}

/** gdb, attached from a child process, prints the stacks of every thread of the target
    process (this one unless named); false when it could not run or attach. Another process
    must have let any process trace it (PR_SET_PTRACER_ANY) where the kernel asks for that. */
inline bool printStacksWithGdb (pid_t target = getpid())
{
    const auto pid = std::to_string (target);
    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // only async-signal-safe calls between fork and exec
        dup2 (STDERR_FILENO, STDOUT_FILENO);
        execlp ("gdb", "gdb", "-batch", "-nx", "-p", pid.c_str(),
                "-ex", "set print thread-events off",
                "-ex", "thread apply all bt",
                static_cast<char*> (nullptr));
        _exit (127);
    }

    // where the kernel lets only a tracer that the traced process names attach
    prctl (PR_SET_PTRACER, (unsigned long) child, 0, 0, 0);

    // gdb reads the symbols of every loaded file first: give it time on a loaded machine,
    // but end it well within the minute that the reporter has before the runner's time-out
    for (int waited = 0; waited < 400; ++waited)
    {
        int status = 0;

        if (waitpid (child, &status, WNOHANG) == child)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return false;
}

/** Every other thread prints its own stack, one at a time. */
inline void printStacksThroughSignals()
{
    const auto signalNumber = SIGRTMIN + 5;
    struct sigaction action {};
    action.sa_handler = printOwnStack;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (signalNumber, &action, nullptr);

    const auto self = (pid_t) syscall (SYS_gettid);
    auto* tasks = opendir ("/proc/self/task");

    if (tasks == nullptr)
        return;

    while (const auto* entry = readdir (tasks))
    {
        const auto tid = (pid_t) std::atoi (entry->d_name);

        if (tid <= 0 || tid == self)
            continue;

        const auto before = stacksPrinted.load();

        if (syscall (SYS_tgkill, getpid(), tid, signalNumber) != 0)
            continue;

        int waited = 0;

        for (; waited < 200 && stacksPrinted.load() == before; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        if (waited == 200)
            std::fprintf (stderr, "\nThread %d: did not answer (the signal is blocked there)\n", (int) tid);
    }

    closedir (tasks);
}
} // namespace hangreports

inline HangReporter::HangReporter()
{
    const auto* limit = std::getenv ("PLINTH_TEST_TIME_LIMIT");
    const auto seconds = limit != nullptr ? std::atoi (limit) : 0;

    if (seconds <= 0)
        return;

    // the first call of backtrace() loads the unwinder, which the signal handler must not
    void* frames[4];
    backtrace (frames, 4);

    watcher = std::thread ([this, seconds] { watch (seconds); });
}

inline HangReporter::~HangReporter()
{
    if (! watcher.joinable())
        return;

    {
        const std::scoped_lock sl (lock);
        stopping = true;
    }

    wake.notify_all();
    watcher.join();
}

inline void HangReporter::setActivity (const char* text) noexcept
{
    const std::scoped_lock sl (hangreports::activityLock);
    std::snprintf (hangreports::activity, sizeof (hangreports::activity), "%s", text != nullptr ? text : "");
}

inline void HangReporter::printAllStacks()
{
    if (! hangreports::printStacksWithGdb())
    {
        std::fprintf (stderr, "\n(gdb could not print the stacks: each thread prints its own; name a program's\n"
                              "frames with addr2line -f -C -e <program> <offset>)\n");
        std::fflush (stderr);
        hangreports::printStacksThroughSignals();
    }
}

inline void HangReporter::watch (int seconds)
{
    std::unique_lock ul (lock);

    if (wake.wait_for (ul, std::chrono::seconds (seconds), [this] { return stopping; }))
        return;

    std::string running;

    if (std::unique_lock activityHeld { hangreports::activityLock, std::try_to_lock })
        running = hangreports::activity;

    const auto* name = program_invocation_short_name;

    std::fprintf (stderr,
                  "\nHANG: %s (process %d) is still running after its limit of %d s (PLINTH_TEST_TIME_LIMIT)%s%s.\n"
                  "The stacks of all its threads follow; then the run ends.\n",
                  name, (int) getpid(), seconds, running.empty() ? "" : ", in ", running.c_str());
    std::fflush (stderr);

    printAllStacks();

    std::fprintf (stderr, "\nHANG: %s ended after %d s\n", name, seconds);
    std::fflush (stderr);
    std::fflush (stdout);
    std::_Exit (124);
}
