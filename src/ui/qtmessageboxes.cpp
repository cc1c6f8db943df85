#include "qtmessageboxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace tessa {

namespace {

// The window manager draws the title in the box's frame, beside an icon and up to three
// buttons, and cuts it short ("Tes...iew") when the box is only as wide as a short text. Its
// title font is its own, often bold and larger than ours: the title's width in our font, bold,
// a quarter more, and two lines' height for the icon and for each button (under openbox the
// title then shows whole with room to spare).
void makeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 8 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

class QtMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &title, const QString &text, Icon icon) override
    {
        QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                        displayText(text), QMessageBox::Ok, QApplication::activeWindow());
        makeRoomForTitle(box);
        box.exec();
    }

    bool askYesNo(const QString &title, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        makeRoomForTitle(box);
        return box.exec() == QMessageBox::Yes;
    }
};

} // namespace

MessageBoxes &qtMessageBoxes()
{
    static QtMessageBoxes real;
    return real;
}

} // namespace tessa
