#pragma once

#include "tests/unit/ChildProcess.h"

/** The job in a child process that may make no file longer than limitBytes, as a nearly
    full disk or a quota does. With the file-size signal ignored the system stores what
    fits and then fails the write; without, the signal ends the child in the middle of its
    write, as a crash would. */
inline int runWithFileSizeLimit (rlim_t limitBytes, bool ignoreSizeSignal, const std::function<int()>& job)
{
    return runInChildProcess ([=]
    {
        if (ignoreSizeSignal)
            std::signal (SIGXFSZ, SIG_IGN);

        const rlimit limit { limitBytes, limitBytes };
        setrlimit (RLIMIT_FSIZE, &limit);
    }, job);
}
