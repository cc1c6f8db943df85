// Makes the two pictures of the playback documentation: four player windows in a row with
// their frames and controls, and the same windows once the hiding timer has taken both away.
// Runs the real main window on the committed test clips; run it under an X server with a
// window manager (scripts/make-playback-shots does).
//   playback_shots OUTPUT_FOLDER
#include "form1.h"
#include "form2.h"
#include "mpvplayer.h"
#include "optionspanel.h"
#include "processsetup.h"
#include "testpaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>

using namespace tessa;

namespace {

QList<Form2 *> playerWindows()
{
    QList<Form2 *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<Form2 *>(widget); form && form->isVisible())
            windows.append(form);
    }
    return windows;
}

bool grab(const QString &path)
{
    // The whole screen, window manager's frames included.
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    tessa::setUpProcess();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QString output = app.arguments().value(1);
    if (output.isEmpty() || !QDir().mkpath(output)) {
        err << "usage: playback_shots OUTPUT_FOLDER\n";
        return 2;
    }

    Form1 form;
    form.Form_Load();
    form.show();
    form.options->Option2->click();
    form.options->Text4->setText(QStringLiteral("4"));
    form.options->Option4->click();
    form.options->Check1->setChecked(true);
    form.options->Check2->setChecked(true);
    form.options->Text3->setText(QStringLiteral("3"));
    form.options->Check5->setChecked(true);
    for (const char *extension : {"mp4", "avi", "mov", "wmv", "flv", "mpg", "mpeg"})
        form.ListView1->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.") + QLatin1String(extension)}));
    form.CorrelateListviewsWrapper();
    if (!QTest::qWaitFor([&] { return form.playList().count() == 7 && !form.isBusy(); }, 30000)) {
        err << "playback_shots: the play list was not built\n";
        return 1;
    }

    form.PushButton2->click();
    const auto allPlaying = [] {
        const QList<Form2 *> windows = playerWindows();
        return windows.size() == 4 && std::all_of(windows.begin(), windows.end(), [](Form2 *w) {
                   return w->player().framesShown() > 5;
               });
    };
    if (!QTest::qWaitFor(allPlaying, 20000)) {
        err << "playback_shots: the player windows did not start\n";
        return 1;
    }
    QTest::qWait(300); // let the window manager finish drawing its frames
    const bool framed = grab(output + QStringLiteral("/playing.png"));

    const auto allBare = [] {
        const QList<Form2 *> windows = playerWindows();
        return windows.size() == 4 && std::all_of(windows.begin(), windows.end(), [](Form2 *w) { return w->chromeHidden(); });
    };
    if (!QTest::qWaitFor(allBare, 20000)) {
        err << "playback_shots: the frames were not hidden\n";
        return 1;
    }
    QTest::qWait(500);
    const bool bare = grab(output + QStringLiteral("/bare.png"));

    form.PushButton2->click();
    form.close();
    MpvVideoPlayer::waitForTeardown(10000);
    return framed && bare ? 0 : 1;
}
