#include "applicationicon.h"
#include "commandline.h"
#include "displaysession.h"
#include "form1.h"
#include "mpvplayer.h"
#include "processsetup.h"
#include "qtmessageboxes.h"
#include "quitsignals.h"
#include "settingsstore.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    tessa::setUpProcess();
    // Read before any window system is touched, so that --help works without a display.
    std::optional<tessa::GivenPaths> given;
    if (const std::optional<int> exitCode = tessa::takeCommandLine(argc, argv, given))
        return *exitCode;
    // From here on a logout or a `kill` closes the main window instead of ending the program
    // on the spot; the close itself waits until start-up is over.
    tessa::catchQuitSignals();

    // (Choices that must be made before the application object exists go here.)
    tessa::applyDisplaySessionChoice();

    QApplication app(argc, argv);
    tessa::startMemoryUpkeep(&app);
    QApplication::setApplicationName(QStringLiteral("Tessaview"));
    QApplication::setOrganizationName(QStringLiteral("Kestrelix"));
    QApplication::setDesktopFileName(QStringLiteral("com.kestrelix.Tessaview"));
    QApplication::setWindowIcon(tessa::applicationIcon());
    tessa::setMessageBoxes(&tessa::qtMessageBoxes());
    tessa::settings::setWriteFailureReport(tessa::tellUser);

    tessa::Form1 form;
    if (given)
        form.useGivenPaths(std::move(*given));
    // Closing the main window ends the program, with whatever other window is still open.
    QObject::connect(&form, &tessa::Form1::unloading, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Form_Load();
    tessa::closeOnQuitSignal(&form);
    form.show();
    const int result = app.exec();
    // Engines of closed player windows finish on threads of their own; give them a moment, but
    // never let a stuck one (a dead network mount) keep the program from ending.
    tessa::MpvVideoPlayer::waitForTeardown(3000);
    return result;
}
