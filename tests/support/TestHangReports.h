#pragma once

#include "HangReporter.h"

#include <gtest/gtest.h>

#include <string>

/** Watches a test program for a hang (HangReporter), naming the test that runs in the
    report. Made in main, after InitGoogleTest, before the tests run. */
class TestHangReports
{
public:
    TestHangReports()
    {
        testing::UnitTest::GetInstance()->listeners().Append (new RunningTestName());
    }

private:
    struct RunningTestName : testing::EmptyTestEventListener
    {
        void OnTestStart (const testing::TestInfo& info) override
        {
            const auto name = std::string ("test ") + info.test_suite_name() + "." + info.name();
            HangReporter::setActivity (name.c_str());
        }

        void OnTestEnd (const testing::TestInfo& info) override
        {
            const auto name = std::string ("after test ") + info.test_suite_name() + "." + info.name();
            HangReporter::setActivity (name.c_str());
        }
    };

    HangReporter reporter;
};
