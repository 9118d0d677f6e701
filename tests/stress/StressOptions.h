#pragma once

/** How long the stress programs run: 1 is the test suite's short run; a larger scale
    (--stress-scale=N on the command line) runs each part N times as long. */
struct StressOptions
{
    static double& scale()
    {
        static double value = 1.0;
        return value;
    }
};
