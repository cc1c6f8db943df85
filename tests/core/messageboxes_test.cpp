#include "errortrap.h"
#include "messageboxes.h"

#include <gtest/gtest.h>

using namespace tessa;

// Tools, fuzzers and tests install no real boxes: what would have been shown must still reach
// someone, and a question must not hang or say Yes.
TEST(MessageBoxes, WithNoneInstalledEveryMessageGoesToStderr)
{
    setMessageBoxes(nullptr);
    ::testing::internal::CaptureStderr();
    messageBoxes().inform(QStringLiteral("Title"), QStringLiteral("first\rsecond"));
    const bool answer = messageBoxes().askYesNo(QStringLiteral("Title"), QStringLiteral("Open the folder?"));
    showErrorReport(QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load "), 132, QStringLiteral("Overflow"));
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(answer);
    EXPECT_NE(printed.find("Title: first\nsecond\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Open the folder?"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Application Error: Overflow\nin Tessaplay2021/08/31.Form1.Form_Load at line 132"),
              std::string::npos)
        << printed;
}
