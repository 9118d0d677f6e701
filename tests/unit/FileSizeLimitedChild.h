#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs a job in a child process that may make no file longer than limitBytes, as a nearly
    full disk or a quota does, and returns the job's result as the child's exit code, or -1
    when the child did not exit normally. With the file-size signal ignored the system
    stores what fits and then fails the write; without, the signal ends the child in the
    middle of its write, as a crash would. */
inline int runWithFileSizeLimit (rlim_t limitBytes, bool ignoreSizeSignal, const std::function<int()>& job)
{
    const auto child = fork();

    if (child == 0)
    {
        if (ignoreSizeSignal)
            std::signal (SIGXFSZ, SIG_IGN);

        // a child killed by the signal leaves no core file behind
        const rlimit noCore { 0, 0 }, limit { limitBytes, limitBytes };
        setrlimit (RLIMIT_CORE, &noCore);
        setrlimit (RLIMIT_FSIZE, &limit);
        _exit (job());
    }

    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
