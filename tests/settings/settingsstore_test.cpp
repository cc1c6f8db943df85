/*
 * Tests the settings store, which keeps one value per Key in an INI file under the XDG config
 * folder, caches values for the run and reports write failures once. The fixture points
 * XDG_CONFIG_HOME at a fresh temporary folder, and resetForTesting makes the next read come from
 * disk as a new run would. Tests cover defaults, the stored key names, change-only writes by
 * rename, junk files, unwritable folders with values held for a later write, the folder-list text
 * and a writer process killed mid-save. The same binary acts as that writer when started with
 * kWriterFlag.
 */
#include "settingsstore.h"

#include "fakemessageboxes.h"
#include "processsetup.h"
#include "programinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace tessa;
using settings::Key;

namespace {

// Every test gets its own settings folder; the real user's file is never touched.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // XDG_CONFIG_HOME decides where the store looks, so it must point at the temporary folder
        // before any read or save.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings::resetForTesting();
        // Failures go to the message box path, which FakeMessageBoxes records in boxes.shown.
        settings::setWriteFailureReport(tellUser); // as the program reports it
    }
    void TearDown() override
    {
        settings::resetForTesting();
        settings::setWriteFailureReport(nullptr);
    }

    QString filePath() const { return home.path() + QStringLiteral("/Kestrelix/Kestrelix.conf"); }
    QByteArray fileBytes() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(filePath()).absolutePath());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Returns the file's inode, or 0 when it is missing; a new inode shows the file was replaced
    // rather than written in place.
    ino_t inode() const
    {
        struct stat st;
        return ::stat(QFile::encodeName(filePath()).constData(), &st) == 0 ? st.st_ino : 0;
    }

    QTemporaryDir home;
    tessa::testing::FakeMessageBoxes boxes;
};

// Three rounds of codes 1 to 255: 765 characters covering separators, controls and high bytes.
QString latin1Scramble()
{
    QString text;
    for (int round = 0; round < 3; ++round) {
        for (int c = 1; c <= 255; ++c)
            text += QChar(char16_t(c));
    }
    return text;
}

} // namespace

TEST_F(SettingsStore, EmptyStoreReadsTheTableDefaultsAndCreatesNothing)
{
    int count = 0;
    const settings::KeySpec *table = settings::keyTable(&count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(static_cast<int>(table[i].key), i) << "the table follows the Key enumeration";
        // With no file, each key reads its table default.
        EXPECT_EQ(settings::read(table[i].key), QString::fromLatin1(table[i].defaultText)) << table[i].name;
    }
    EXPECT_EQ(settings::read(Key::SampleList, QStringLiteral("False")), QStringLiteral("False"));
    // Reading alone creates no file and shows no notice.
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The names in the file are those the program has always used: renaming one would lose every
// user's stored value.
TEST_F(SettingsStore, EveryKeyIsStoredUnderItsClassicName)
{
    // Listed in key table order, since entry i here is checked against table entry i.
    const char *const classic[] = {"Check1",  "Check2", "Check3", "Check4",      "Check5",
                                   "Option1", "Option2", "Option3", "Option4",    "Height",
                                   "Width",   "Text3",  "Text4",  "Slideshow Interval", "Listview5",
                                   "LastFolder", "Extension", "Snapshot"};
    int count = 0;
    const settings::KeySpec *table = settings::keyTable(&count);
    ASSERT_EQ(count, static_cast<int>(std::size(classic)));
    for (int i = 0; i < count; ++i)
        settings::save(table[i].key, QStringLiteral("v%1").arg(i));
    const QByteArray bytes = fileBytes();
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(bytes.contains("\n" + QByteArray(classic[i]) + "=v" + QByteArray::number(i) + "\n")) << classic[i];
    // Eighteen keys give 19 lines: the section header and one per key, with no blank line.
    EXPECT_EQ(bytes.count('\n'), count + 1) << "one line a key under the section line";
}

TEST_F(SettingsStore, ValuesLiveInTheUsersIniFile)
{
    // PlayLengthSeconds is stored under 'Slideshow Interval', as the check on the file shows.
    settings::save(Key::PlayLengthSeconds, QStringLiteral("25"));
    settings::save(Key::SampleList, latin1Scramble());
    settings::save(Key::PlayerHeight, QString());
    settings::resetForTesting(); // as a later run would find it

    EXPECT_EQ(settings::read(Key::PlayLengthSeconds), QStringLiteral("25"));
    EXPECT_EQ(settings::read(Key::SampleList), latin1Scramble());
    EXPECT_EQ(settings::read(Key::PlayerHeight), QString()) << "an empty text is stored, not the default";
    const QByteArray bytes = fileBytes();
    // The file begins with the section header, with no comment or byte order mark before it.
    EXPECT_TRUE(bytes.startsWith("[Tessaview]\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\nSlideshow Interval=25\n")) << bytes.constData();
    EXPECT_EQ(settingsFilePath(QStringLiteral("Kestrelix")), filePath());
}

TEST_F(SettingsStore, SettingsFolderFollowsXdgConfigHome)
{
    // A relative path is ignored, as the XDG base directory rules require, and the store falls
    // back to .config in the home folder, the same as with the variable unset.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(settingsFilePath(QStringLiteral("Kestrelix")), QDir::homePath() + QStringLiteral("/.config/Kestrelix/Kestrelix.conf"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsFilePath(QStringLiteral("Kestrelix")), QDir::homePath() + QStringLiteral("/.config/Kestrelix/Kestrelix.conf"));
}

TEST_F(SettingsStore, WritesOnlyWhenTheValueDiffersAndThenReplacesTheFile)
{
    settings::save(Key::LoopVideos, QStringLiteral("1"));
    // The first save has created the file.
    const ino_t first = inode();
    ASSERT_NE(first, 0u);
    const QByteArray before = fileBytes();

    settings::save(Key::LoopVideos, QStringLiteral("1"));
    EXPECT_EQ(inode(), first) << "an equal value must not rewrite the file";

    settings::save(Key::LoopVideos, QStringLiteral("0"));
    EXPECT_NE(inode(), first) << "a real write replaces the file by a rename";
    EXPECT_NE(fileBytes(), before);
}

TEST_F(SettingsStore, JunkEmptyAndUnreadableFilesStillStart)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        QString check1;
    };
    // The binary case gives its length, 11, because the content holds a NUL byte that would end a
    // plain C string.
    const Case cases[] = {
        {"empty", QByteArray(), QStringLiteral("0")},
        {"binary", QByteArray("\x00\xFF\xFE[\x01]==\n\x7F", 11), QStringLiteral("0")},
        {"junk value", QByteArray("[Tessaview]\nCheck1=maybe\n"), QStringLiteral("maybe")},
    };
    for (const Case &c : cases) {
        writeFile(c.content);
        settings::resetForTesting();
        // Missing keys read their defaults, and a junk value reads back as the text it is.
        EXPECT_EQ(settings::read(Key::LoopVideos), c.check1) << c.name;
        EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("5865")) << c.name;
        EXPECT_EQ(fileBytes(), c.content) << c.name << ": reading must not rewrite";
        // A change keeps what was there around it.
        settings::save(Key::PlayerWidth, QStringLiteral("700"));
        // The save keeps the original bytes as a prefix and adds after them.
        EXPECT_TRUE(fileBytes().startsWith(c.content)) << c.name;
        EXPECT_EQ(settings::read(Key::PlayerWidth), QStringLiteral("700")) << c.name;
    }

    // A folder where the file should be cannot be read: defaults, and it is never replaced.
    QFile::remove(filePath());
    // mkpath makes a folder at the file's own path, so reading fails and no rename can replace it.
    ASSERT_TRUE(QDir().mkpath(filePath()));
    settings::resetForTesting();
    EXPECT_EQ(settings::read(Key::LoopVideos), QStringLiteral("0"));
    settings::save(Key::LoopVideos, QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo(filePath()).isDir());
    // Exactly one notice across the whole test, though the loop saved three times.
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(SettingsStore, UnwritableFolderIsReportedOnceAndNothingIsLost)
{
    // A plain file where the settings folder should be: no write can succeed, even as root.
    QFile blocker(home.path() + QStringLiteral("/Kestrelix"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Every one of these saves fails to write, yet only the first failure is reported.
    const QString texts[] = {QStringLiteral("5"), QStringLiteral("58"), QStringLiteral("586"), QStringLiteral("5865")};
    for (const QString &typed : texts)
        settings::save(Key::PlayerHeight, typed); // one save per keystroke
    settings::save(Key::MuteAudio, QStringLiteral("1"));

    ASSERT_EQ(boxes.shown.size(), 1) << "told once, not once per keystroke";
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Your settings cannot be saved.")));
    // The notice says what happens next, which the rest of this test shows.
    EXPECT_TRUE(boxes.shown[0].text.endsWith(
        QStringLiteral("\r\rTessaview goes on working with your changes, and saves them along with the next "
                       "change that it can write. Changes still unsaved when it closes are lost.")))
        << qPrintable(boxes.shown[0].text);
    // writable() stays false while values wait to be written.
    EXPECT_FALSE(settings::writable());
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("5865")) << "the run still sees its own values";
    EXPECT_EQ(settings::read(Key::MuteAudio), QStringLiteral("1"));

    // Once the folder can be written again, the next change takes the earlier ones along.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // A save of another key writes every waiting value along with it, and the recovery adds no
    // notice.
    settings::save(Key::LoopVideos, QStringLiteral("1"));
    settings::resetForTesting();
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("5865"));
    EXPECT_EQ(settings::read(Key::MuteAudio), QStringLiteral("1"));
    EXPECT_EQ(settings::read(Key::LoopVideos), QStringLiteral("1"));
    EXPECT_EQ(boxes.shown.size(), 1);
}

// Closing stores the folder list, which has mostly not changed: while values of failed writes
// are waiting, even such an unchanged value is a chance to write them.
TEST_F(SettingsStore, UnchangedValueWritesWhatIsStillWaiting)
{
    // folder is the settings folder itself; aside is where it is moved while writes are made to
    // fail.
    const QString folder = QFileInfo(filePath()).absolutePath();
    const QString aside = home.path() + QStringLiteral("/aside");
    struct Case
    {
        const char *name;
        Key unchanged;
        QString value; // what the run sees already: in the file, or waiting to be written
    };
    const Case cases[] = {
        {"equal to the file", Key::FolderList, QStringLiteral("/videos/;")},
        {"equal to a waiting value", Key::PlayerHeight, QStringLiteral("900")},
    };
    for (const Case &c : cases) {
        settings::resetForTesting();
        // Writes the folder list so the file exists and holds it before the failure.
        settings::save(Key::FolderList, QStringLiteral("/videos/;"));
        // The settings folder goes away, and a file where it was makes the next write fail.
        ASSERT_TRUE(QDir().rename(folder, aside)) << c.name;
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << c.name;
        blocker.close();
        settings::save(Key::PlayerHeight, QStringLiteral("900"));
        ASSERT_FALSE(settings::writable()) << c.name;
        // The folder comes back; the next save brings nothing new.
        ASSERT_TRUE(blocker.remove()) << c.name;
        ASSERT_TRUE(QDir().rename(aside, folder)) << c.name;
        // Nothing new comes with this save: in the first case the value equals the file, in the
        // second it equals the height already waiting, yet each must write the waiting height.
        settings::save(c.unchanged, c.value);

        settings::resetForTesting(); // as the next run finds the file
        EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("900")) << c.name;
        EXPECT_EQ(settings::read(Key::FolderList), QStringLiteral("/videos/;")) << c.name;
        // Removing the folder lets the next case start from no file.
        ASSERT_TRUE(QDir(folder).removeRecursively()) << c.name;
    }
    // Two notices for two cases: one for each case's failed write.
    EXPECT_EQ(boxes.shown.size(), 2) << "each failure told once";
}

TEST_F(SettingsStore, WithoutAReportTheFailureIsPrintedOnStderrOnce)
{
    QFile blocker(home.path() + QStringLiteral("/Kestrelix"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With no report set, the notice goes to stderr.
    settings::setWriteFailureReport(nullptr);

    ::testing::internal::CaptureStderr();
    settings::save(Key::PlayerHeight, QStringLiteral("58"));
    settings::save(Key::PlayerHeight, QStringLiteral("586"));
    const std::string printed = ::testing::internal::GetCapturedStderr();

    const std::string told = "Your settings cannot be saved.";
    const size_t first = printed.find(told);
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find(told, first + 1), std::string::npos) << "once, not once per keystroke";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(FolderListText, SplitsAtSemicolonsAndSkipsBlankEntries)
{
    struct Case
    {
        QString stored;
        QStringList folders;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("/a/;;  ;/b/;"), {QStringLiteral("/a/"), QStringLiteral("/b/")}},
        {QStringLiteral("  /lead/;"), {QStringLiteral("  /lead/")}},
        {QStringLiteral("/no/trailing"), {QStringLiteral("/no/trailing")}},
        {QStringLiteral("/semi;colon/;"), {QStringLiteral("/semi"), QStringLiteral("colon/")}},
        {QStringLiteral(" ; ;"), {}},
    };
    // Entries split at every ';' with no escape, so a path holding ';' splits in two; empty or
    // all-blank entries are dropped, while blanks before a real entry are kept.
    for (const Case &c : cases)
        EXPECT_EQ(settings::folderListFromText(c.stored), c.folders) << qPrintable(c.stored);
    // Every folder gets a trailing ';', and an empty list gives an empty text.
    EXPECT_EQ(settings::folderListText({QStringLiteral("/a/"), QStringLiteral("/b/")}), QStringLiteral("/a/;/b/;"));
    EXPECT_EQ(settings::folderListText({}), QString());
}

// Kill-safety: a writer process is killed at random moments while it saves large values; the
// file must always hold the old or the new value whole, whether read during the writes or
// after the kill.
namespace {
// Passed to this same test binary to turn it into the writer process that main runs.
const char kWriterFlag[] = "--write-settings-forever";

QString bigValue(char16_t fill)
{
    // 256 Ki copies of fill plus the 765 scramble characters, so each save writes a large value
    // and a kill is likely to land mid-write.
    QString value(256 * 1024, QChar(fill));
    value += latin1Scramble();
    return value;
}
} // namespace

TEST_F(SettingsStore, KilledWriterNeverLeavesAPartialFile)
{
    // The comment and the Height line must survive every save the writer makes.
    writeFile(QByteArrayLiteral("; kept\n[Tessaview]\nHeight=1234\n"));
    // The file starts out holding the 'a' value, one of the two the writer alternates between.
    settings::save(Key::SampleList, bigValue(u'a'));
    const QString values[] = {bigValue(u'a'), bigValue(u'b')};

    auto checkFile = [&](const char *when) {
        const QByteArray bytes = fileBytes();
        EXPECT_TRUE(bytes.startsWith("; kept\n[Tessaview]\nHeight=1234\n")) << when;
        // Resetting drops the cache, so each read parses the file on disk as it is at that moment.
        settings::resetForTesting();
        const QString snapshot = settings::read(Key::SampleList);
        const bool whole = snapshot == values[0] || snapshot == values[1];
        EXPECT_TRUE(whole) << when << ": " << snapshot.size() << " characters";
        return snapshot;
    };

    QSet<QString> seen;
    // A fixed seed makes the kill delays repeat from run to run.
    QRandomGenerator random(42);
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWriterFlag)});
        ASSERT_TRUE(writer.waitForStarted());
        // The random moment is counted from the writer's first change of the file, not from its
        // start, which takes most of the time under the sanitizers.
        const QString before = checkFile("before the writer wrote");
        QElapsedTimer startUp;
        startUp.start();
        // Spins until the writer's first save changes the file, giving up after 20 seconds;
        // checkFile does the work, so the body is empty.
        while (checkFile("while the writer starts") == before && startUp.elapsed() < 20000) {
        }
        QElapsedTimer clock;
        clock.start();
        // bounded(180) gives 0 to 179, so each kill lands 20 to 199 ms after the writer's first
        // change.
        const int killAfterMs = 20 + random.bounded(180);
        while (clock.elapsed() < killAfterMs)
            seen.insert(checkFile("while writing"));
        writer.kill(); // SIGKILL: no clean-up of any kind
        writer.waitForFinished();
        seen.insert(checkFile("after the kill"));
    }
    EXPECT_EQ(seen.size(), 2) << "the writer must really have been switching values";
}

int main(int argc, char **argv)
{
    // Runs first in both roles, the test runner and the writer.
    tessa::setUpProcess();
    if (argc == 2 && std::strcmp(argv[1], kWriterFlag) == 0) {
        // The writer alternates values, starting with 'b' at i = 0, and never returns, so the
        // parent ends it with SIGKILL; it saves before any QCoreApplication exists.
        for (int i = 0;; ++i)
            settings::save(Key::SampleList, bigValue(i % 2 ? u'a' : u'b'));
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
