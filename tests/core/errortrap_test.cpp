/*
 * Checks how a failure becomes a shown report. errorReportText lays out the text, showErrorReport
 * hands it to the installed message boxes, and Trap runs numbered steps, conditions and values,
 * reporting each failure without stopping the steps after it. ReportGate holds queued work while a
 * report is open and runs it once the report closes. Each test makes a FakeMessageBoxes, whose
 * `shown` list records every box and whose `onShow` runs while a box is open. The last test checks
 * appTitleFor on its own.
 */
#include "errortrap.h"
#include "fakemessageboxes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessa;
using tessa::testing::FakeMessageBoxes;

namespace {
// The trailing space is what separates the place from "at line" in the report text, because the
// place is used exactly as given.
const QString kLoad = QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load ");
}

TEST(ErrorReport, TextHasExactLayout)
{
    // Arguments here are description, place, step number; the layout is the description, CR LF,
    // the place followed by "at line N", then two CRs before the closing request.
    const QString text = errorReportText(QStringLiteral("Type mismatch"), kLoad, 132);
    EXPECT_EQ(text,
              QStringLiteral("Type mismatch\r\nin Tessaplay2021/08/31.Form1.Form_Load at line 132\r\r"
                             "Please email screenshot of this message to support@tessaview.example"));
    // The step number is followed by two lone CRs, never a line feed.
    EXPECT_FALSE(text.contains(QStringLiteral("132\n")));
}

TEST(ErrorReport, ShownAsWarningWithOkTitle)
{
    FakeMessageBoxes boxes;
    // The order here is place, step number, description, which differs from errorReportText.
    showErrorReport(kLoad, 104, QStringLiteral("Overflow"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    // The report informs only; it is not a Yes/No question.
    EXPECT_FALSE(boxes.shown[0].question);
}

TEST(Trap, FailingStepIsReportedAndNextStepRuns)
{
    FakeMessageBoxes boxes;
    QStringList ran;
    // One Trap serves a whole routine; every step it runs reports against kLoad with its own
    // number.
    Trap trap(kLoad);
    trap.step(100, [&] { ran << "100"; });
    // fail throws, so the rest of the step is skipped and "never" is not recorded.
    trap.step(102, [&] { fail(QStringLiteral("Type mismatch")); ran << "never"; });
    // A standard library exception is caught as well and is reported with its own sentence.
    trap.step(104, [&] { throw std::out_of_range("index out of range"); });
    trap.step(106, [&] { ran << "106"; });
    EXPECT_EQ(ran, (QStringList{"100", "106"}));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Type mismatch\r\n")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("at line 102\r\r")));
    // The library's own text names functions and indexes; the report says a sentence.
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("Subscript out of range\r\n")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("at line 104\r\r")));
    // failures() counts the steps that failed: 102 and 104.
    EXPECT_EQ(trap.failures(), 2);
}

TEST(Trap, FailingConditionRunsTheBranchBody)
{
    FakeMessageBoxes boxes;
    Trap trap(kLoad);
    bool bodyRan = false;
    // A condition that fails counts as true, so the guarded body runs, as after a step that
    // failed.
    if (trap.test(110, [&]() -> bool { fail(QStringLiteral("Type mismatch")); }))
        bodyRan = true;
    EXPECT_TRUE(bodyRan);
    EXPECT_EQ(boxes.shown.size(), 1);
    // A condition that holds or not without failing behaves normally and reports nothing.
    EXPECT_FALSE(trap.test(112, [] { return false; }));
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST(Trap, FailingLoopHeadRunsTheBodyAndRepeatedFailuresReportEachPass)
{
    FakeMessageBoxes boxes;
    Trap trap(kLoad);
    int bodyRuns = 0;
    // A loop whose head fails still runs its body once.
    const auto count = trap.value(120, []() -> int { fail(QStringLiteral("Overflow")); });
    for (int i = 0; i < count.value_or(1); ++i)
        ++bodyRuns;
    EXPECT_EQ(bodyRuns, 1);
    // A failure on every pass shows one report per pass (texts differ by nothing but time).
    for (int pass = 0; pass < 3; ++pass)
        trap.step(122, [] { fail(QStringLiteral("Permission denied")); });
    // One report from the loop head plus three from the passes gives 4.
    EXPECT_EQ(boxes.shown.size(), 4);
}

TEST(ReportGate, WorkIsHeldWhileAReportIsOpenAndRunsInOrder)
{
    FakeMessageBoxes boxes;
    QStringList ran;
    QObject context;
    boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        // While the report is open, queued work waits; it runs in the order it was queued, once
        // the box closes and before showErrorReport returns.
        ReportGate::instance().runWhenClear(&context, [&] { ran << "first"; });
        ReportGate::instance().runWhenClear(&context, [&] { ran << "second"; });
        // The same report raised again while it is open is not shown twice.
        showErrorReport(kLoad, 100, QStringLiteral("Overflow"));
        EXPECT_TRUE(ran.isEmpty());
    };
    showErrorReport(kLoad, 100, QStringLiteral("Overflow"));
    EXPECT_EQ(ran, (QStringList{"first", "second"}));
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(ReportGate::instance().isOpen());
}

TEST(ReportGate, HeldWorkOfADestroyedContextIsDropped)
{
    FakeMessageBoxes boxes;
    bool ran = false;
    boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        QObject shortLived;
        // shortLived is destroyed when the lambda ends, while the report is still open, so its
        // queued work never runs.
        ReportGate::instance().runWhenClear(&shortLived, [&] { ran = true; });
    };
    showErrorReport(kLoad, 100, QStringLiteral("Overflow"));
    EXPECT_FALSE(ran);
}

#include "programinfo.h"

// Worked case: the nine-word name without "Iota" is still 45 characters, so "Theta" goes too,
// leaving 39; a single word is kept whole, and 50 characters with no space are cut to 40.
TEST(AppTitle, DropsAtLeastTheLastWordAndKeepsWithinForty)
{
    EXPECT_EQ(appTitleFor(QStringLiteral("Tessaview Player")), QStringLiteral("Tessaview"));
    EXPECT_EQ(appTitleFor(QStringLiteral("Tessaview Multi Video Player")), QStringLiteral("Tessaview Multi Video"));
    const QString longName = QStringLiteral("Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota");
    const QString title = appTitleFor(longName);
    EXPECT_LE(title.size(), 40);
    EXPECT_EQ(title, QStringLiteral("Alpha Beta Gamma Delta Epsilon Zeta Eta"));
    EXPECT_EQ(appTitleFor(QStringLiteral("Tessaview")), QStringLiteral("Tessaview"));
    EXPECT_EQ(appTitleFor(QString(50, QLatin1Char('x'))).size(), 40);
}
