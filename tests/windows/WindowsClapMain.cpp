#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // The module's data folder is in the Wine prefix that run-under-wine.sh gives this run;
    // the news check never asks the real service. The tests run on this thread, which is
    // the CLAP host's main thread and runs its message loop.
    _putenv_s ("PLINTH_TEST_ISOLATED", "1");

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
