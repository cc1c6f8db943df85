#pragma once

#include "givenpaths.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tessa {

// The program's command line:  tessaview [--play] [--] [PATH...]
// Qt's own options (-platform, -display, -style and the like, with one dash or two) are left
// to Qt; every other argument that begins with "-" before "--" is an error.
struct CommandLine
{
    enum class Request { Run, Help, Version, Error };
    Request request = Request::Run;
    QString error;          // for Error: what is wrong, in one line
    bool play = false;      // --play
    QStringList paths;      // as given, in order
    QList<int> qtArguments; // positions of Qt's options and their values, in order
};

// `arguments` as main() receives them, the program's name first.
CommandLine parseCommandLine(const QStringList &arguments);

// What a run started with paths is to do with them.
struct GivenPaths
{
    ListAdditions lists;
    bool play = false; // start as if "Start Playing" had been pressed
};

// The paths made absolute against `currentFolder` and sorted into the lists, a play list
// giving its entries. An unreadable play list fails the whole command line with one line.
std::variant<GivenPaths, QString> resolveGivenPaths(const QStringList &paths, bool play, const QString &currentFolder);

QString helpText();
QString versionText();

// For main(), before the application object exists, so that --help needs no display. Prints
// the help, the version or an error and returns the exit code (0, or 2 for an error) when the
// program is not to run. Otherwise leaves only the program's name and Qt's own options in
// argc/argv, sets `given` when paths were given, and returns nothing.
std::optional<int> takeCommandLine(int &argc, char **argv, std::optional<GivenPaths> &given);

} // namespace tessa
