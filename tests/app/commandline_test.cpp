/*
 * Tests four things. parseCommandLine splits the arguments into a request, a play flag, paths and
 * the positions of Qt's own arguments. resolveGivenPaths turns paths, relative to a given root,
 * into file and folder lists; play lists are opened in place and whatever is left out is counted.
 * takeCommandLine rewrites argc and argv in place. Finally the built program is run with no
 * display. GivenPathsTest gives the path tests a fresh temporary folder, filled in SetUp, that the
 * paths are resolved against.
 */
#include "commandline.h"

#include "buildconfig.h"
#include "playlistfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <vector>

// gtest uses these overloads when it prints a failed expectation, so QString and QStringList
// values show as quoted text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << "{ ";
    for (const QString &text : texts)
        *out << '"' << text.toStdString() << "\" ";
    *out << '}';
}

using namespace tessa;
using Request = CommandLine::Request;

namespace {

// Builds an argv-like list with the program name at index 0 and the text split on single spaces
// after it. The isEmpty check matters: splitting "" would yield one empty argument rather than
// none.
QStringList words(const char *text)
{
    QStringList list{QStringLiteral("tessaview")};
    const QString all = QString::fromUtf8(text);
    if (!all.isEmpty())
        list += all.split(QLatin1Char(' '));
    return list;
}

// A folder with a clip, a text file, a folder of clips, a FIFO and play lists.
class GivenPathsTest : public ::testing::Test
{
protected:
    // The files are written empty, since only their existence and kind matter. list.m3u holds a
    // header, an existing clip, a missing file, a folder and a web address, each relative to the
    // list's own folder, which is root.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        QDir(root).mkpath(QStringLiteral("clips"));
        for (const char *name : {"a.mp4", "notes.txt", "clips/c.avi"})
            write(QLatin1String(name), "");
        // A FIFO exists on disk but is not a regular file; the resolve test expects it to be left
        // out.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0644), 0);
        write(QStringLiteral("list.m3u"), "#EXTM3U\nclips/c.avi\nmissing.avi\nclips\nhttp://example.org/v.mp4\n");
    }

    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    void write(const QString &relative, const QByteArray &content)
    {
        QFile file(path(relative));
        // An ASSERT in a void helper only returns from the helper, so SetUp carries on after a
        // failed write.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace

// qt holds indices into words(), where 0 is the program name. For example, in the last case
// --platform(1) xcb(2) -style=fusion(3) -reverse(4) --display(5) :1(6) -stylesheet(8) s.qss(9) are
// Qt's, and only b.avi at 7 is a path. -reverse takes no value.
TEST(CommandLineParse, OptionsPathsAndQtsOwnOptions)
{
    const struct
    {
        const char *arguments;
        bool play;
        QStringList paths;
        QList<int> qt;
    } cases[] = {
        {"", false, {}, {}},
        {"--play a.mp4 b", true, {"a.mp4", "b"}, {}},
        {"a.mp4 --play", true, {"a.mp4"}, {}},
        // After "--" everything is a path, even what looks like an option.
        {"-- --play -platform --help", false, {"--play", "-platform", "--help"}, {}},
        {"- x", false, {"-", "x"}, {}},
        // Qt's options, with their values, stay Qt's; one dash or two, "=value" where Qt takes it.
        {"-platform offscreen a.mp4", false, {"a.mp4"}, {1, 2}},
        {"--platform xcb -style=fusion -reverse --display :1 b.avi -stylesheet s.qss", false, {"b.avi"},
         {1, 2, 3, 4, 5, 6, 8, 9}},
    };
    for (const auto &c : cases) {
        const CommandLine line = parseCommandLine(words(c.arguments));
        // None of these argument lists asks for help or version or holds an error, so every one of
        // them must come out as a plain run.
        EXPECT_EQ(line.request, Request::Run) << c.arguments;
        EXPECT_EQ(line.play, c.play) << c.arguments;
        EXPECT_EQ(line.paths, c.paths) << c.arguments;
        EXPECT_EQ(line.qtArguments, c.qt) << c.arguments;
    }
}

// Whichever decisive word comes first wins. "-v --bogus" gives Version, but "--bogus --help" is an
// error. Qt's -platform accepts no "=value" form, and a trailing -platform with no value is an
// error of its own.
TEST(CommandLineParse, HelpVersionAndErrors)
{
    const struct
    {
        const char *arguments;
        Request request;
        const char *error;
    } cases[] = {
        {"--help", Request::Help, ""},
        {"a.mp4 -h", Request::Help, ""},
        {"--version", Request::Version, ""},
        {"-v --bogus", Request::Version, ""},
        {"--bogus", Request::Error, "unknown option \"--bogus\" (see tessaview --help)"},
        {"a.mp4 --play=yes", Request::Error, "unknown option \"--play=yes\" (see tessaview --help)"},
        {"-x", Request::Error, "unknown option \"-x\" (see tessaview --help)"},
        {"-platform=xcb", Request::Error, "unknown option \"-platform=xcb\" (see tessaview --help)"},
        {"a.mp4 -platform", Request::Error, "the option \"-platform\" needs a value"},
        {"--bogus --help", Request::Error, "unknown option \"--bogus\" (see tessaview --help)"},
    };
    for (const auto &c : cases) {
        const CommandLine line = parseCommandLine(words(c.arguments));
        EXPECT_EQ(line.request, c.request) << c.arguments;
        // Help and Version carry an empty error text.
        EXPECT_EQ(line.error, QString::fromUtf8(c.error)) << c.arguments;
    }
}

// Relative paths are resolved against root and absolute ones are kept. The expected order follows
// the arguments: notes.txt, then list.m3u's clips/c.avi, then the absolute a.mp4, then
// "./clips/../a.mp4" cleaned to the same path. That duplicate is kept, not merged. The list's
// "clips" entry becomes "clips/", matching the given folder.
TEST_F(GivenPathsTest, FilesFoldersAndPlayListsInTheOrderGiven)
{
    const QStringList paths{QStringLiteral("notes.txt"), QStringLiteral("clips/"), QStringLiteral("list.m3u"),
                            path(QStringLiteral("a.mp4")), QStringLiteral("missing.mp4"), QStringLiteral("fifo"),
                            QString(), QStringLiteral("./clips/../a.mp4")};
    // The second argument is the play flag, which comes back unchanged as given.play.
    const auto resolved = resolveGivenPaths(paths, true, root);
    // The result holds either GivenPaths or an error text; on failure the text is printed with the
    // assertion.
    ASSERT_TRUE(std::holds_alternative<GivenPaths>(resolved)) << qPrintable(std::get<QString>(resolved));
    const GivenPaths &given = std::get<GivenPaths>(resolved);
    EXPECT_TRUE(given.play);
    // Any readable file goes to the file list, whatever its type; the play list's entries come
    // where the play list was named.
    EXPECT_EQ(given.lists.files, (QStringList{path("notes.txt"), path("clips/c.avi"), path("a.mp4"), path("a.mp4")}));
    EXPECT_EQ(given.lists.folders, (QStringList{path("clips/"), path("clips/")}));
    // missing.mp4, the FIFO and the empty argument; the list's missing.avi and its web address.
    EXPECT_EQ(given.lists.leftOut, 5);
}

// A play list can be unreadable in two ways: it is larger than kMaxPlayListBytes, or its
// permissions are 0.
TEST_F(GivenPathsTest, AnUnreadablePlayListFailsTheCommandLine)
{
    {
        QFile huge(path("huge.m3u8"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // resize makes the file one byte over the limit without writing any content.
        ASSERT_TRUE(huge.resize(kMaxPlayListBytes + 1));
    }
    QStringList unreadable{QStringLiteral("huge.m3u8")};
    if (::geteuid() != 0) { // (root reads whatever the permissions say)
        write(QStringLiteral("locked.m3u"), "/v/a.mp4\n");
        ::chmod(QFile::encodeName(path("locked.m3u")).constData(), 0);
        unreadable.append(QStringLiteral("locked.m3u"));
    }
    for (const QString &list : unreadable) {
        // A readable path before the bad list does not save the call; the whole result becomes the
        // error.
        const auto resolved = resolveGivenPaths({QStringLiteral("a.mp4"), list}, false, root);
        ASSERT_TRUE(std::holds_alternative<QString>(resolved)) << qPrintable(list);
        EXPECT_TRUE(std::get<QString>(resolved).startsWith(QStringLiteral("cannot read the play list \"%1\": ").arg(list)))
            << qPrintable(std::get<QString>(resolved));
    }
    // The exact message is pinned, including the size wording that follows the colon.
    EXPECT_EQ(std::get<QString>(resolveGivenPaths({QStringLiteral("huge.m3u8")}, false, root)),
              QStringLiteral("cannot read the play list \"huge.m3u8\": Larger than 64 MB"));
    // A missing play list is a missing path like any other.
    const auto missing = resolveGivenPaths({QStringLiteral("gone.m3u")}, false, root);
    // A missing play list is no error; it just adds 1 to leftOut.
    ASSERT_TRUE(std::holds_alternative<GivenPaths>(missing));
    EXPECT_EQ(std::get<GivenPaths>(missing).lists.leftOut, 1);
}

TEST(CommandLineHook, LeavesQtItsOwnOptionsOnly)
{
    QByteArray words[] = {"tessaview", "--play", "-platform", "offscreen", "--", "-style", "fusion"};
    // argv points into the QByteArrays, which must outlive the call, and ends with a null pointer,
    // like a real main's argv.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // argc excludes the trailing null pointer.
    int argc = int(argv.size()) - 1;
    std::optional<GivenPaths> given;
    // nullopt means the program goes on running. "--play" is removed, "-platform offscreen" stays
    // for Qt, and "--" is dropped along with everything after it. That leaves argc at 3, with the
    // null pointer moved up to argv[3].
    EXPECT_EQ(takeCommandLine(argc, argv.data(), given), std::nullopt);
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[0], "tessaview");
    EXPECT_STREQ(argv[1], "-platform");
    EXPECT_STREQ(argv[2], "offscreen");
    EXPECT_EQ(argv[3], nullptr);
    // "-style" and "fusion" came after "--": paths (missing here), never Qt's.
    ASSERT_TRUE(given.has_value());
    EXPECT_TRUE(given->play);
    EXPECT_EQ(given->lists.leftOut, 2);

    // --play alone is a plain start.
    QByteArray plain[] = {"tessaview", "--play"};
    char *plainArgv[] = {plain[0].data(), plain[1].data(), nullptr};
    int plainArgc = 2;
    std::optional<GivenPaths> none;
    // With no paths given, given stays empty, so the start is the same as one without arguments;
    // only the program name stays in argv.
    EXPECT_EQ(takeCommandLine(plainArgc, plainArgv, none), std::nullopt);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(plainArgc, 1);
}

// The program itself, without any display: what it prints and how it ends.
TEST_F(GivenPathsTest, ProgramAnswersWithoutADisplay)
{
    {
        QFile huge(path("huge.m3u"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kMaxPlayListBytes + 1));
    }
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char *out; // the start of stdout
        const char *err; // all of stderr
    } cases[] = {
        {{"--help"}, 0, "Usage: tessaview [--play] [--] [PATH...]\n", ""},
        {{"a.mp4", "--version"}, 0, "tessaview " TESSA_VERSION "\n", ""},
        {{"--bogus", "a.mp4"}, 2, "", "tessaview: unknown option \"--bogus\" (see tessaview --help)\n"},
        {{"--play", "a.mp4", "huge.m3u"}, 2, "", "tessaview: cannot read the play list \"huge.m3u\": Larger than 64 MB\n"},
    };
    // Removing every display variable means each answer must come before the program needs a
    // window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const auto &c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root);
        // TESSA_PROGRAM and TESSA_VERSION come from buildconfig.h. The working directory is root,
        // so huge.m3u and a.mp4 resolve inside the fixture's folder.
        program.start(QStringLiteral(TESSA_PROGRAM), c.arguments);
        // Twenty seconds at most per run; a hang fails the test instead of blocking it.
        ASSERT_TRUE(program.waitForFinished(20000)) << qPrintable(c.arguments.join(' '));
        const QByteArray out = program.readAllStandardOutput();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(out.startsWith(c.out)) << out.constData();
        // stdout must start with the expected text, and must be empty exactly when the expected
        // text is empty. Error cases exit with 2 and write only to stderr.
        EXPECT_EQ(out.isEmpty(), *c.out == '\0') << out.constData();
        EXPECT_EQ(program.readAllStandardError(), QByteArray(c.err));
    }
}
