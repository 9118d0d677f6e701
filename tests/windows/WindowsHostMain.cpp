#include "tests/support/DispatchingTestRun.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    // The plug-ins' data folder is in the Wine prefix that run-under-wine.sh gives this run;
    // the news check never asks the real service.
    _putenv_s ("PLINTH_TEST_ISOLATED", "1");

    testing::InitGoogleTest (&argc, argv);
    return runAllTestsWhileDispatchingMessages();
}
