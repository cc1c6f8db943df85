/*
 * Backs MessageBoxes with modal QMessageBox dialogs parented to the active window. A pointer
 * installed with setMessageBoxes takes the place of the built-in instance until it is reset to
 * null.
 */
#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace tessa {

namespace {

class QtMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &title, const QString &text, Icon icon) override
    {
        QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                        displayText(text), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    bool askYesNo(const QString &title, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        return box.exec() == QMessageBox::Yes;
    }
};

MessageBoxes *installed = nullptr;

} // namespace

MessageBoxes &messageBoxes()
{
    static QtMessageBoxes real;
    // The built-in instance is created on first use, even when a replacement is installed.
    return installed ? *installed : real;
}

void setMessageBoxes(MessageBoxes *boxes)
{
    installed = boxes;
}

QString displayText(const QString &text)
{
    QString shown = text;
    // CRLF pairs go first: "a\r\nb" becomes "a\nb", whereas replacing lone CRs first would give
    // "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tessa
