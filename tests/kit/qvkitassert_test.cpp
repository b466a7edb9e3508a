#include "qvkitassert.h"

#include "base/qvassert.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_expression;
int g_reports = 0;

void recordFailure(const char* expression, const char* /*file*/, int /*line*/)
{
    g_expression = expression;
    ++g_reports;
}
}

// The library routes the kit's checks into its own report when it is loaded;
// a handler installed later takes them, and null gives the report on
// standard error, while the library's own record stays untouched.
TEST(qvKitAssertTest, ChecksGoToTheInstalledHandler)
{
    qvAssert::reset();
    QV_KIT_ASSERT(1 + 1 == 3);
    EXPECT_EQ(qvAssert::failureCount(), 1u);
    EXPECT_EQ(qvAssert::lastFailure(), "1 + 1 == 3");

    g_reports = 0;
    const qvKitAssert::Handler previous = qvKitAssert::setHandler(&recordFailure);
    EXPECT_EQ(previous, &qvAssert::fail);
    QV_KIT_ASSERT(false);
    QV_KIT_ASSERT(true);
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(g_expression, "false");

    EXPECT_EQ(qvKitAssert::setHandler(nullptr), &recordFailure);
    ::testing::internal::CaptureStderr();
    QV_KIT_ASSERT(2 < 1);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("2 < 1"), std::string::npos) << report;
    EXPECT_EQ(g_reports, 1);

    qvKitAssert::setHandler(previous);
    EXPECT_EQ(qvAssert::failureCount(), 1u);
    qvAssert::reset();
}
