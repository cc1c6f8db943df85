// SIGTERM, SIGHUP and SIGINT end the program as a close of its main window does.
#include "quitsignals.h"
#include "settingsstore.h"

#include <QCloseEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

using namespace tessa;
using settings::Key;

namespace {

class CountsCloses : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->accept();
    }
};

// Whether the process catches `number` (its SigCgt mask in /proc).
bool catches(qint64 pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
    }
    return false;
}

} // namespace

TEST(QuitSignals, AreHeldUntilTheWindowIsNamedThenCloseItFromTheEventLoop)
{
    catchQuitSignals();
    CountsCloses window;
    window.show();
    // Start-up is not over yet: the signal must neither end the process nor close anything.
    ASSERT_EQ(::raise(SIGTERM), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 0);

    closeOnQuitSignal(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.closes == 1; }, 5000));
    window.show();
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.closes == 2; }, 5000));
}

// The built program, ended by each signal while it runs: it exits normally, and the folder list
// it showed is stored. The stored list has blank entries, which the program drops, so what it
// stores at its close differs from what it read. A run started with a path stores nothing: the
// stored text stays exactly as it was.
TEST(QuitSignals, EndTheRealProgramWithTheFolderListStored)
{
    const QString stored = QStringLiteral("/srv/a/;;  ;/srv/b/;");
    QTemporaryDir given;
    const struct
    {
        QStringList arguments;
        QString storedAfter;
    } starts[] = {
        {{}, QStringLiteral("/srv/a/;/srv/b/;")},
        {{given.path()}, stored},
    };
    for (const auto &start : starts) {
        for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(number);
            SCOPED_TRACE(start.arguments.join(QLatin1Char(' ')).toStdString());
            // What the tests were started with ignoring (a background job ignores SIGINT), the
            // program is started ignoring too, and rightly keeps ignoring.
            struct sigaction inherited = {};
            if (::sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
                continue;
            QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
            settings::resetForTesting();
            settings::save(Key::SampleList, QStringLiteral("recorded"));
            settings::save(Key::FolderList, stored);

            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QStringLiteral(TESSA_PROGRAM), start.arguments);
            ASSERT_TRUE(program.waitForStarted(10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return catches(program.processId(), number); }, 20000))
                << "the program never caught the signal";
            ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), number), 0);
            ASSERT_TRUE(program.waitForFinished(20000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
            EXPECT_EQ(settings::read(Key::FolderList), start.storedAfter);
        }
    }
    settings::resetForTesting();
}
