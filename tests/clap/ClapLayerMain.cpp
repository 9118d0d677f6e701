#include "tests/support/TestHangReports.h"

#include <gtest/gtest.h>

// The client layer's tests start and stop the module's framework themselves.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;
    return RUN_ALL_TESTS();
}
