#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs a job in a child process and returns the job's result as the child's exit code,
    or -1 when the child did not exit normally. */
inline int runInChildProcess (const std::function<void()>& setUp, const std::function<int()>& job)
{
    const auto child = fork();

    if (child == 0)
    {
        // a child ended by a signal leaves no core file behind
        const rlimit noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);
        setUp();
        _exit (job());
    }

    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

/** The job in a child process that is ended after the given seconds should it hang, so
    that a job that would wait for ever fails instead of stopping the test run. */
inline int runWithWatchdog (unsigned int seconds, const std::function<int()>& job)
{
    return runInChildProcess ([=] { alarm (seconds); }, job);
}
