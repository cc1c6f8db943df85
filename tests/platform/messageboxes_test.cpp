// The real message boxes, as the user sees them.
#include "messageboxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tessa;

namespace {

// Shows a box through the real seam and returns its width as shown, pressing its default
// button to close it.
int shownWidth(const std::function<void()> &show)
{
    int width = -1;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            box->defaultButton() ? box->defaultButton()->click() : box->reject();
        }
    });
    show();
    return width;
}

} // namespace

TEST(MessageBoxes, ShortTextsStillLeaveRoomForTheWholeTitleInTheFrame)
{
    for (const QString &title : {QStringLiteral("Tessaview"), QStringLiteral("Application Error")}) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The title, and beside it an icon and three buttons of a frame.
        const int needed = metrics.horizontalAdvance(title) + 6 * metrics.height();
        EXPECT_GE(shownWidth([&] { messageBoxes().inform(title, QStringLiteral("No files added.")); }), needed)
            << qPrintable(title);
        EXPECT_GE(shownWidth([&] { messageBoxes().askYesNo(title, QStringLiteral("Open?")); }), needed)
            << qPrintable(title);
    }
}
