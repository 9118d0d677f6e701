#pragma once

#include "tests/support/HangReporter.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/** What runInChildProcess returns for a child that did not exit normally (a signal ended
    it), for one that was still running after childTimeLimitSeconds and was ended, and
    when no child could be made or waited for; none is an exit code a job can return. */
constexpr int childEndedBySignal = -1;
constexpr int childHung = -2;
constexpr int childNotStarted = -3;
constexpr int childTimeLimitSeconds = 120;

/** Runs a job in a child process and returns the job's result as the child's exit code.

    Only the calling thread goes on in the child, and a lock that another thread held at
    that moment stays held there for ever (the framework takes one while a thread starts),
    so call it only once the test's other threads are running and not starting or stopping.
    A child that hangs all the same has its stacks printed and is ended after
    childTimeLimitSeconds, and a child whose test program ends first is ended with it. */
inline int runInChildProcess (const std::function<void()>& setUp, const std::function<int()>& job)
{
    const auto parent = getpid();
    const auto child = fork();

    if (child < 0)
    {
        std::perror ("fork");
        return childNotStarted;
    }

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() != parent)
            _exit (125);

        // the parent's gdb may print this process's stacks where the kernel limits tracing
        prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

        // a child ended by a signal leaves no core file behind
        const rlimit noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);
        setUp();
        _exit (job());
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (childTimeLimitSeconds);

    for (;;)
    {
        const auto ended = waitpid (child, &status, WNOHANG);

        if (ended == child)
            break;

        if (ended < 0 && errno != EINTR)
        {
            std::perror ("waitpid");
            return childNotStarted;
        }

        if (std::chrono::steady_clock::now() >= deadline)
        {
            std::fprintf (stderr, "\nCHILD HANG: child process %d is still running after %d s; its stacks follow, then it is ended.\n",
                          (int) child, childTimeLimitSeconds);
            std::fflush (stderr);
            hangreports::printStacksWithGdb (child);
            kill (child, SIGKILL);
            waitpid (child, nullptr, 0);
            return childHung;
        }

        usleep (5000);
    }

    return WIFEXITED (status) ? WEXITSTATUS (status) : childEndedBySignal;
}

/** The job in a child process that is ended after the given seconds should it hang, so
    that a job that would wait for ever fails instead of stopping the test run. */
inline int runWithWatchdog (unsigned int seconds, const std::function<int()>& job)
{
    return runInChildProcess ([=] { alarm (seconds); }, job);
}
