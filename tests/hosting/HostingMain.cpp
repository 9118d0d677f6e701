#include "tests/support/DispatchingTestRun.h"
#include "tests/support/IsolatedTestRun.h"
#include "tests/support/TestHangReports.h"

int main (int argc, char** argv)
{
    const IsolatedTestRun isolation ("plinth-hosting-home");

    if (! isolation.isReady())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    const TestHangReports hangReports;
    return runAllTestsWhileDispatchingMessages();
}
