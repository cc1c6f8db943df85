// Kill-safety driver for the settings store.
//
//   settings_killer write    writes every key of the table, round after round, alternating
//                            between two sets of values, until it is killed
//   settings_killer init     writes the first set once and exits
//   settings_killer check    reads the settings file of $XDG_CONFIG_HOME and says whether it is
//                            whole: every key present, each with one of the two values written,
//                            and nothing left beside it but the lock file and at most one
//                            interrupted temporary file. Prints one letter per key (a or b), then
//                            the names of such temporaries; exits 1 when the file is not whole.
//
// scripts/kill-settings runs `write` and kills it with SIGKILL at random moments.

#include "inifile.h"
#include "processsetup.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstring>

using namespace tessa;
using namespace Qt::StringLiterals;

namespace {

// A scrambled sample list as the store holds it: Latin-1 text of byte codes 1 to 255, control
// characters included, long enough that writing it takes a while.
QString snapshotLike(int length, int seed)
{
    QString text;
    text.reserve(length);
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += QChar(char16_t(1 + (state >> 16) % 255));
    }
    return text;
}

// Two values per key of the table, in its order; every value differs from its twin.
QStringList valueSet(int which)
{
    const bool a = which == 0;
    QStringList values;
    values << (a ? u"0"_s : u"1"_s) << (a ? u"1"_s : u"0"_s) << (a ? u"0"_s : u"1"_s)
           << (a ? u"1"_s : u"0"_s) << (a ? u"0"_s : u"1"_s);                        // Check1..5
    values << (a ? u"True"_s : u"False"_s) << (a ? u"False"_s : u"True"_s)
           << (a ? u"True"_s : u"False"_s) << (a ? u"False"_s : u"True"_s);          // Option1..4
    values << (a ? u"5865"_s : u"12"_s) << (a ? u"6705"_s : u"wide"_s);               // Height, Width
    values << (a ? u"10"_s : QString()) << (a ? u"4"_s : u"16"_s);                     // Text3, Text4
    values << (a ? u"10"_s : u" 2.5 "_s);                                               // Slideshow Interval
    values << (a ? u"/media/clips/;/home/me/Videos/;"_s : u"/mnt/a;b/;= [x]\\n/;"_s);   // Listview5
    values << (a ? u"/media/clips"_s : u"/tmp/Müll\tordner"_s);                          // LastFolder
    values << (a ? u"avi"_s : u"mp4"_s);                                                // Extension
    values << (a ? snapshotLike(48 * 1024, 1) : snapshotLike(3 * 1024, 2));               // Snapshot
    return values;
}

int writeForever()
{
    const QStringList sets[] = {valueSet(0), valueSet(1)};
    int count = 0;
    const settings::KeySpec *table = settings::keyTable(&count);
    for (unsigned round = 1;; ++round) {
        const QStringList &values = sets[round % 2];
        for (int k = 0; k < count; ++k)
            settings::save(table[k].key, values[k]);
        if (!settings::writable())
            return 2;
    }
}

int writeOnce()
{
    const QStringList values = valueSet(0);
    int count = 0;
    const settings::KeySpec *table = settings::keyTable(&count);
    for (int k = 0; k < count; ++k)
        settings::save(table[k].key, values[k]);
    return settings::writable() ? 0 : 2;
}

int check()
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString path = settingsFilePath(settings::kApplication);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "settings_killer: cannot read " << path << ": " << file.errorString() << "\n";
        return 1;
    }
    const ini::Document document(file.readAll());
    const QStringList sets[] = {valueSet(0), valueSet(1)};
    int count = 0;
    const settings::KeySpec *table = settings::keyTable(&count);
    QString letters;
    bool whole = true;
    for (int k = 0; k < count; ++k) {
        const QString name = QString::fromLatin1(table[k].name);
        const auto value = document.value(settings::kSection, name);
        if (!value) {
            err << "settings_killer: key " << name << " is missing\n";
            whole = false;
            letters += QLatin1Char('-');
        } else if (*value == sets[0][k]) {
            letters += QLatin1Char('a');
        } else if (*value == sets[1][k]) {
            letters += QLatin1Char('b');
        } else {
            err << "settings_killer: key " << name << " holds a value never written (" << value->size()
                << " characters)\n";
            whole = false;
            letters += QLatin1Char('?');
        }
    }
    // What a kill may leave beside the file: QLockFile's lock (and the ".rmlock" guards it uses
    // while it takes over a stale one), which the next writer sees to be stale; and at most one
    // temporary file of an interrupted replacement, which the next writer removes. Anything else,
    // or temporaries piling up, would grow with every crash in the user's folder.
    const QFileInfo info(path);
    const QString lockName = info.fileName() + u".lock"_s;
    const QStringList others = QDir(info.absolutePath())
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList temporaries;
    for (const QString &other : others) {
        if (other == info.fileName() || other == lockName)
            continue;
        if (other.startsWith(lockName) && QString(other).remove(0, lockName.size()).remove(u".rmlock"_s).isEmpty())
            continue;
        if (other.size() == info.fileName().size() + 11 && other.startsWith(info.fileName() + u".new-"_s)) {
            temporaries.append(other);
            continue;
        }
        err << "settings_killer: left beside the settings file: " << other << "\n";
        whole = false;
    }
    if (temporaries.size() > 1) {
        err << "settings_killer: interrupted replacements pile up: " << temporaries.join(u' ') << "\n";
        whole = false;
    }
    out << letters;
    for (const QString &name : std::as_const(temporaries))
        out << ' ' << name;
    out << "\n";
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    tessa::setUpProcess();
    QCoreApplication app(argc, argv);
    // A write that fails is a finding, said on stderr.
    settings::setWriteFailureReport(
        [](const QString &text) { std::fprintf(stderr, "settings_killer: %s\n", qPrintable(text)); });
    const char *mode = argc == 2 ? argv[1] : "";
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
        std::fprintf(stderr, "settings_killer: set XDG_CONFIG_HOME to a folder of its own\n");
        return 64;
    }
    if (std::strcmp(mode, "write") == 0)
        return writeForever();
    if (std::strcmp(mode, "init") == 0)
        return writeOnce();
    if (std::strcmp(mode, "check") == 0)
        return check();
    std::fprintf(stderr, "usage: settings_killer write|init|check  (settings under $XDG_CONFIG_HOME)\n");
    return 64;
}
