/*
 * Checks that QV_ASSERT counts failed checks and remembers the text of the last one. Each failure
 * goes out as one line, without a newline, to the reporter installed with setReporter, or to
 * standard error when none is installed. setReporter returns the previous reporter so it can be
 * put back, and g_lines collects what keep receives.
 */
#include "base/qvassert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_lines;

void keep(const std::string& line)
{
    g_lines.push_back(line);
}
}

// A failed check is counted and reported in one line: to the installed
// reporter, else on standard error.
TEST(qvAssertTest, FailedChecksGoToTheReporterOrStandardError)
{
    qvAssert::reset();
    g_lines.clear();
    const qvAssert::Reporter previous = qvAssert::setReporter(&keep);
    ::testing::internal::CaptureStderr();
    QV_ASSERT(1 + 1 == 3);
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, g_lines.size());
    EXPECT_EQ(0u, g_lines[0].find("qvscenegraph: assertion failed: 1 + 1 == 3 ("));
    EXPECT_EQ(std::string::npos, g_lines[0].find('\n'));

    EXPECT_EQ(&keep, qvAssert::setReporter(nullptr));
    ::testing::internal::CaptureStderr();
    QV_ASSERT(2 < 1);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, report.find("assertion failed: 2 < 1")) << report;
    EXPECT_EQ(1u, g_lines.size());
    EXPECT_EQ(2u, qvAssert::failureCount());
    EXPECT_EQ("2 < 1", qvAssert::lastFailure());
    // Putting back the reporter and resetting the counts keeps this test from affecting the
    // others.
    qvAssert::setReporter(previous);
    qvAssert::reset();
}
