/*
 * Turns main()'s arguments into a run request, the given paths and the positions of Qt's own
 * options. takeCommandLine first decodes argv, then has parseCommandLine sort each argument. It
 * then stops with an exit code, or resolves the paths against the current folder. Last, it
 * rewrites argv so that only the program name and Qt's options reach the application object.
 */
#include "commandline.h"

#include "buildconfig.h"
#include "playlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tessa {

namespace {

// One Qt option, named without its leading dashes.
struct QtOption
{
    const char *name;
    bool takesValue;
    bool takesEqualsValue; // also written "-name=value"
};

// QGuiApplication's, QApplication's and the X11 platform plugin's options.
constexpr QtOption kQtOptions[] = {
    {"platform", true, false},   {"platformpluginpath", true, false}, {"platformtheme", true, false},
    {"plugin", true, false},     {"qwindowgeometry", true, false},    {"qwindowicon", true, false},
    {"qwindowtitle", true, false}, {"session", true, false},          {"style", true, true},
    {"stylesheet", true, true},  {"display", true, false},            {"geometry", true, false},
    {"title", true, false},      {"icon", true, false},               {"name", true, false},
    {"visual", true, false},     {"qmljsdebugger", false, true},      {"reverse", false, false},
    {"widgetcount", false, false}, {"testability", false, false},     {"sync", false, false},
    {"nograb", false, false},    {"dograb", false, false},
};

// The Qt option that `argument` is, if any. Qt reads "--name" as "-name".
const QtOption *qtOptionFor(const QString &argument, bool *withEqualsValue)
{
    QStringView name(argument);
    // The caller passes only arguments that start with "-" and are longer than "-", so one or two
    // dashes are removed and the name that is left is never reached from a bare "-".
    name = name.sliced(name.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    for (const QtOption &option : kQtOptions) {
        const QLatin1String optionName(option.name);
        // An exact name match is tried first. For example, "--display" and "-display" both give
        // "display", which takes its value from the next argument.
        if (name == optionName) {
            *withEqualsValue = false;
            return &option;
        }
        // Only options marked for it accept "=value". For example, "-style=fusion" matches "style"
        // with its value inline. Requiring equals > 0 keeps "-=x" from ever matching.
        if (option.takesEqualsValue && equals > 0 && name.first(equals) == optionName) {
            *withEqualsValue = true;
            return &option;
        }
    }
    return nullptr;
}

void print(std::FILE *stream, const QString &text)
{
    // The text is written as UTF-8 and flushed at once, so it appears even when the program exits
    // right after.
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    // Index 0 is the program's name and is never parsed.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After "--", an argument without a leading dash or a bare "-" is kept as a path, in the
        // order given.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            line.paths.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--play") {
            line.play = true;
        } else if (argument == u"--help" || argument == u"-h") {
            // Help and version return at once, so nothing after them is checked. For example,
            // "--help --bogus" still shows the help.
            line.request = CommandLine::Request::Help;
            return line;
        } else if (argument == u"--version" || argument == u"-v") {
            line.request = CommandLine::Request::Version;
            return line;
        } else {
            bool withEqualsValue = false;
            const QtOption *option = qtOptionFor(argument, &withEqualsValue);
            if (!option) {
                line.request = CommandLine::Request::Error;
                line.error = QStringLiteral("unknown option \"%1\" (see tessaview --help)").arg(argument);
                return line;
            }
            // These positions index `arguments`, which takeCommandLine builds one to one from
            // argv, so they also index argv.
            line.qtArguments.append(i);
            if (option->takesValue && !withEqualsValue) {
                // A value-taking option as the last argument has nothing to take, for example a
                // lone "-platform" at the end.
                if (i + 1 >= arguments.size()) {
                    line.request = CommandLine::Request::Error;
                    line.error = QStringLiteral("the option \"%1\" needs a value").arg(argument);
                    return line;
                }
                // The next argument is taken as the value even when it begins with "-", so in
                // "-style -x" the "-x" is not parsed.
                line.qtArguments.append(++i);
            }
        }
    }
    return line;
}

std::variant<GivenPaths, QString> resolveGivenPaths(const QStringList &paths, bool play, const QString &currentFolder)
{
    GivenPaths given;
    given.play = play;
    for (const QString &path : paths) {
        // An empty argument names nothing (it is not the current folder).
        if (path.isEmpty()) {
            // Left-out paths are only counted here and reported later.
            ++given.lists.leftOut;
            continue;
        }
        const QString absolute = absoluteCleanPath(path, currentFolder);
        // Only an existing file with a play-list name is read for entries. Any other path,
        // including a play-list name that is not a file, goes to addGivenPath.
        if (isPlayListName(absolute) && QFileInfo(absolute).isFile()) {
            // The first unreadable play list ends the whole resolution, and whatever was already
            // gathered is dropped.
            if (const std::optional<QString> error = addPlayListEntries(absolute, given.lists))
                return QStringLiteral("cannot read the play list \"%1\": %2").arg(path, *error);
        } else {
            addGivenPath(absolute, given.lists);
        }
    }
    return given;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: tessaview [--play] [--] [PATH...]\n"
        "Plays many videos at once, each in a window of its own.\n"
        "\n"
        "Each PATH is added to the main window's lists:\n"
        "  a file       to the file list, whatever its type\n"
        "  a folder     to the folder list: the wmv, flv, avi, mpg, mpeg, mov and mp4 files\n"
        "               in it and in every folder below it play\n"
        "  a play list  (.m3u, .m3u8) its entries, as if each had been given\n"
        "Paths that cannot be found or read are left out, and a message says how many.\n"
        "A run started with paths neither restores nor stores the folder list.\n"
        "\n"
        "Options:\n"
        "  --play         start playing once the lists are built, as \"Start Playing\" does\n"
        "  --             every argument after this is a path, even one beginning with \"-\"\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "Qt's own options (-platform, -display, -style, ...) are taken as well.\n");
}

QString versionText()
{
    // TESSA_VERSION has to be a string literal for this concatenation to compile.
    return QStringLiteral("tessaview " TESSA_VERSION "\n");
}

std::optional<int> takeCommandLine(int &argc, char **argv, std::optional<GivenPaths> &given)
{
    QStringList arguments;
    arguments.reserve(argc);
    // Each argument is decoded separately, so arguments.at(i) stays matched to argv[i].
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    switch (line.request) {
    case CommandLine::Request::Help:
        print(stdout, helpText());
        return 0;
    case CommandLine::Request::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Request::Error:
        print(stderr, QStringLiteral("tessaview: %1\n").arg(line.error));
        return 2;
    case CommandLine::Request::Run:
        break;
    }
    // With no paths, `given` is left as the caller passed it.
    if (!line.paths.isEmpty()) {
        auto resolved = resolveGivenPaths(line.paths, line.play, QDir::currentPath());
        if (const QString *error = std::get_if<QString>(&resolved)) {
            print(stderr, QStringLiteral("tessaview: %1\n").arg(*error));
            return 2;
        }
        given = std::get<GivenPaths>(std::move(resolved));
    }
    // Qt sees its own options and nothing else, so a path can never be taken for one of them.
    int kept = argc > 0 ? 1 : 0;
    for (int index : line.qtArguments)
        argv[kept++] = argv[index];
    // kept is never more than argc, so this writes no further than argv[argc], which C already
    // sets to null.
    argv[kept] = nullptr;
    argc = kept;
    return std::nullopt;
}

} // namespace tessa
