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

// The process-wide instance: whatever was installed last. The program installs real boxes at
// start-up; until then, and in tools, fuzzers and tests without a fake of their own, every
// message is printed on stderr (a question answered No), so that none is lost without a trace.
MessageBoxes &messageBoxes();
// Installs the boxes to use (not owned); nullptr goes back to printing on stderr.
void setMessageBoxes(MessageBoxes *boxes);

// An OK box titled AppTitle, without icon: the plain way of telling the user something.
void tellUser(const QString &text);

// Turns the exact message text into what is shown, in a box or on stderr: each lone CR
// becomes a line break.
QString displayText(const QString &text);

} // namespace tessa
