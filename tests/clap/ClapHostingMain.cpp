#include "tests/support/IsolatedTestRun.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-clap-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
