#pragma once

#include <QString>

namespace tessa {

// Every message box of the program goes through this seam, so tests see the exact text
// (lone carriage returns included) without a display.
class MessageBoxes
{
public:
    enum class Icon { None, Warning };

    virtual ~MessageBoxes() = default;

    // A modal box with a single OK button.
    virtual void inform(const QString &title, const QString &text, Icon icon = Icon::None) = 0;
    // A modal Yes/No question without icon; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
};

// The process-wide instance; a QMessageBox-backed one unless a test installs its own.
MessageBoxes &messageBoxes();
// Installs a replacement (not owned); nullptr restores the real boxes.
void setMessageBoxes(MessageBoxes *boxes);

// Turns the exact message text into what a Qt box shows: each lone CR becomes a line break.
QString displayText(const QString &text);

} // namespace tessa
