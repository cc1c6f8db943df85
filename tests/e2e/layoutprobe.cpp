// Tells the end-to-end test where the main window's controls are, so that it can click them
// as a user would: builds the real main window (the same code, skin and fonts as the program,
// on the same display), lets it lay itself out without putting it on the screen, and prints
// the rectangle of each named control in the window's client coordinates as JSON:
//
//   {"Form1": [0, 0, w, h], "PushButton15": [x, y, w, h], ...}
//
//   e2e_layout_probe PROGRAM_FOLDER NAME...
//
// PROGRAM_FOLDER is where the program finds its skin (the folder of the built tessaview). The
// probe writes to the settings store of XDG_CONFIG_HOME, which the test points at a folder of
// its own. NAME is a control's object name; "ListView1.viewport" names a list's item area.
#include "form1.h"
#include "processsetup.h"
#include "programinfo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>

#include <cstdio>

namespace {

QWidget *findControl(QWidget *window, const QString &name)
{
    if (name == window->objectName())
        return window;
    const QString viewportSuffix = QStringLiteral(".viewport");
    if (name.endsWith(viewportSuffix)) {
        auto *area = window->findChild<QAbstractScrollArea *>(name.chopped(viewportSuffix.size()));
        return area ? area->viewport() : nullptr;
    }
    return window->findChild<QWidget *>(name);
}

} // namespace

int main(int argc, char *argv[])
{
    tessa::setUpProcess();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: e2e_layout_probe PROGRAM_FOLDER NAME...\n");
        return 2;
    }
    tessa::setProgramFolder(arguments.at(1));

    tessa::Form1 form;
    form.Form_Load();
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    QCoreApplication::processEvents();

    QStringList entries;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        QWidget *control = findControl(&form, name);
        if (!control || (control != &form && !control->isVisibleTo(&form))) {
            std::fprintf(stderr, "no visible control named %s\n", qPrintable(name));
            return 1;
        }
        const QRect rect(control == &form ? QPoint(0, 0) : control->mapTo(&form, QPoint(0, 0)), control->size());
        entries.append(QStringLiteral("\"%1\": [%2, %3, %4, %5]")
                           .arg(name)
                           .arg(rect.x())
                           .arg(rect.y())
                           .arg(rect.width())
                           .arg(rect.height()));
    }
    std::printf("{%s}\n", qPrintable(entries.join(QStringLiteral(", "))));
    std::fflush(stdout);
    return 0;
}
