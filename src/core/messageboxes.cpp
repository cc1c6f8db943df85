/*
 * Routes every message to the MessageBoxes last installed, or, while none is, to a printer that
 * writes title and text to stderr and answers each question No.
 */
#include "messageboxes.h"

#include "programinfo.h"

#include <cstdio>

namespace tessa {

namespace {

class StderrMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &title, const QString &text, Icon) override { print(title, text, ""); }

    bool askYesNo(const QString &title, const QString &text) override
    {
        print(title, text, " [Yes/No: answered No]");
        return false;
    }

private:
    static void print(const QString &title, const QString &text, const char *suffix)
    {
        std::fprintf(stderr, "%s: %s%s\n", title.toLocal8Bit().constData(), displayText(text).toLocal8Bit().constData(),
                     suffix);
        std::fflush(stderr);
    }
};

MessageBoxes *installed = nullptr;

} // namespace

MessageBoxes &messageBoxes()
{
    // Built on first use, so the fallback exists however early a message comes.
    static StderrMessageBoxes fallback;
    return installed ? *installed : fallback;
}

void setMessageBoxes(MessageBoxes *boxes)
{
    installed = boxes;
}

void tellUser(const QString &text)
{
    messageBoxes().inform(AppTitle(), text);
}

QString displayText(const QString &text)
{
    QString shown = text;
    // CR LF is replaced first: "a\r\nb" becomes "a\nb", not two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tessa
