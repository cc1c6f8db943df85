// The real message boxes, as the user sees them.
#include "qtmessageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tessa;

namespace {

// Shows a real box and returns its width as shown, pressing its default button to close it.
int shownWidth(const std::function<void()> &show)
{
    // Stays -1 if no modal message box is active when the timer fires.
    int width = -1;
    // The box's own modal loop runs inside show(), so this zero-delay timer fires only once that
    // loop is running, with the box already laid out and active.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            // Closing the box ends its modal loop, which lets show() return so the width can be
            // handed back.
            box->defaultButton() ? box->defaultButton()->click() : box->reject();
        }
    });
    show();
    return width;
}

// Plays the user: once a box is up, notes what it shows and presses `button`.
struct BoxUser
{
    explicit BoxUser(QMessageBox::StandardButton button)
    {
        // The box only appears inside the blocking call under test, so polling every 10 ms goes on
        // within its modal loop until a box is found.
        QObject::connect(&poll, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            // Pressing the button ends the modal loop, so the call under test returns the answer
            // that belongs to this button.
            box->button(button)->click();
        });
        poll.start(10);
    }

    // Held as a member so that polling stops when the BoxUser is destroyed.
    QTimer poll;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

} // namespace

TEST(QtMessageBoxes, ShortTextsStillLeaveRoomForTheWholeTitleInTheFrame)
{
    for (const QString &title : {QStringLiteral("Tessaview"), QStringLiteral("Application Error")}) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The title, and beside it an icon and three buttons of a frame.
        const int needed = metrics.horizontalAdvance(title) + 6 * metrics.height();
        EXPECT_GE(shownWidth([&] { qtMessageBoxes().inform(title, QStringLiteral("No files added.")); }), needed)
            << qPrintable(title);
        EXPECT_GE(shownWidth([&] { qtMessageBoxes().askYesNo(title, QStringLiteral("Open?")); }), needed)
            << qPrintable(title);
    }
}

TEST(QtMessageBoxes, ShowTheTextWithItsLineBreaksAndAnswerAsTheUserPressed)
{
    MessageBoxes &boxes = qtMessageBoxes();
    {
        // Each BoxUser lives in its own block, so its poller is gone before the next box is shown.
        BoxUser user(QMessageBox::Ok);
        boxes.inform(QStringLiteral("Application Error"), QStringLiteral("one\r\ntwo\r\rthree"),
                     MessageBoxes::Icon::Warning);
        EXPECT_EQ(user.title, QStringLiteral("Application Error"));
        // "\r\n" becomes one break and each lone "\r" becomes another, so "two\r\rthree" turns
        // into "two\n\nthree".
        EXPECT_EQ(user.text, QStringLiteral("one\ntwo\n\nthree"));
        EXPECT_EQ(user.icon, QMessageBox::Warning);
        EXPECT_EQ(user.buttons, QMessageBox::Ok);
    }
    {
        BoxUser user(QMessageBox::Yes);
        EXPECT_TRUE(boxes.askYesNo(QStringLiteral("Tessaview"), QStringLiteral("Open?")));
        EXPECT_EQ(user.icon, QMessageBox::NoIcon);
        EXPECT_EQ(user.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        BoxUser user(QMessageBox::No);
        EXPECT_FALSE(boxes.askYesNo(QStringLiteral("Tessaview"), QStringLiteral("Open?")));
    }
}
