/*
 * Runs the GoogleTest cases and returns their result, or returns 1 early when the isolation is not
 * ready.
 */
#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-clap-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;
    return RUN_ALL_TESTS();
}
