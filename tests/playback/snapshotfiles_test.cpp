/*
 * Tests the snapshot file helpers and the notice for videos that will not play. A snapshot name is
 * built from the video's name, the play position, the window number and a copy number. Saving
 * makes the target folder, takes the first free name and reports failure as an error text with an
 * empty path. The unplayable checks sort each path into one of three reasons, and some permission
 * cases run under a lower user identity when the suite runs as root.
 */
#include "snapshotfiles.h"
#include "unplayable.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tessa {
namespace {

TEST(SnapshotFileName, NamesVideoPositionAndWindow)
{
    struct Case
    {
        const char *video;
        double seconds;
        int window, copy;
        const char *expected;
    };
    // Worked numbers: 3723.0456 s is 3600 + 120 + 3.0456, so the name shows 1-02-03.046 after
    // rounding to milliseconds. 59.9999 rounds up to 60.000 and carries into the minute, giving
    // 0-01-00.000. Only the last extension is dropped, and copy 1 adds no suffix while copy n adds
    // -n. A negative position shows as zero.
    const Case cases[] = {
        {"/v/clip.mp4", 3.12, 2, 1, "clip 0-00-03.120 w2.png"},
        {"/v/clip.mp4", 3.12, 2, 2, "clip 0-00-03.120 w2-2.png"},
        {"/v/clip.mp4", 3.12, 2, 13, "clip 0-00-03.120 w2-13.png"},
        {"/v/Holiday 2019.final.mov", 3723.0456, 11, 1, "Holiday 2019.final 1-02-03.046 w11.png"},
        {"/v/no extension", 59.9999, 1, 1, "no extension 0-01-00.000 w1.png"},
        {"/v/.hidden", 0, 1, 1, ".hidden 0-00-00.000 w1.png"}, // a leading dot is the name itself
        {"/v/clip.avi", -1, 3, 1, "clip 0-00-00.000 w3.png"},
        {"clip.wmv", 36000, 1, 1, "clip 10-00-00.000 w1.png"},
    };
    for (const Case &c : cases) {
        // The streamed video and seconds tell the failing row apart, since every row runs in this
        // one loop.
        EXPECT_EQ(snapshotFileName(QString::fromUtf8(c.video), c.seconds, c.window, c.copy), QString::fromUtf8(c.expected))
            << c.video << " at " << c.seconds;
    }
}

TEST(SnapshotFolder, IsTessaviewInThePicturesFolder)
{
    EXPECT_TRUE(snapshotFolder().endsWith(QStringLiteral("/Tessaview")));
    // Requiring more than the bare suffix means a folder named only /Tessaview at the root would
    // fail.
    EXPECT_GT(snapshotFolder().size(), QStringLiteral("/Tessaview").size());
}

class SaveSnapshot : public ::testing::Test
{
protected:
    // One flat colour plus a red top-left pixel lets a read-back show that the file holds this
    // very picture, not just any image of the same size.
    QImage picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        return image;
    }
    // This path under the temporary folder does not exist yet, so every save in the fixture also
    // exercises making the folder.
    QString folder() const { return dir.path() + QStringLiteral("/Pictures/Tessaview"); }

    QTemporaryDir dir;
};

TEST_F(SaveSnapshot, WritesAPngOfThePicturesOwnSizeInAFolderItMakes)
{
    // 1.5 s in window 4 with copy 1 gives the name clip 0-00-01.500 w4.png.
    const SavedSnapshot saved = saveSnapshot(picture(320, 240), folder(), QStringLiteral("/v/clip.mp4"), 1.5, 4);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(saved.path, folder() + QStringLiteral("/clip 0-00-01.500 w4.png"));
    QImageReader reader(saved.path);
    EXPECT_EQ(reader.format(), "png");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(320, 240));
    // The red marker surviving the round trip confirms the pixels were written unchanged.
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(SaveSnapshot, NeverReplacesAFile)
{
    // Taking the first name with a non-image file forces the save to move on to copy numbers.
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile mine(folder() + QStringLiteral("/clip 0-00-01.500 w4.png"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("not yours");
    mine.close();

    const SavedSnapshot second = saveSnapshot(picture(8, 8), folder(), QStringLiteral("/v/clip.mp4"), 1.5, 4);
    const SavedSnapshot third = saveSnapshot(picture(8, 8), folder(), QStringLiteral("/v/clip.mp4"), 1.5, 4);
    // The user's file skips copy 1, and the second save's own file then counts as taken for the
    // third, so the results are -2 and -3.
    EXPECT_EQ(second.path, folder() + QStringLiteral("/clip 0-00-01.500 w4-2.png"));
    EXPECT_EQ(third.path, folder() + QStringLiteral("/clip 0-00-01.500 w4-3.png"));
    // Reading the file back proves no save replaced or truncated it.
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "not yours");
}

TEST_F(SaveSnapshot, SaysWhyWhenItCannot)
{
    // A null image is refused before any folder work, and the error text is compared exactly.
    const SavedSnapshot none = saveSnapshot(QImage(), folder(), QStringLiteral("/v/clip.mp4"), 1, 1);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_EQ(none.error, QStringLiteral("no picture yet"));

    // A file where the folder should be.
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder cannot be made beneath a regular file, so the error starts with cannot make and
    // the blocked path.
    const SavedSnapshot noFolder = saveSnapshot(picture(8, 8), blocked + QStringLiteral("/Tessaview"),
                                                QStringLiteral("/v/clip.mp4"), 1, 1);
    EXPECT_TRUE(noFolder.path.isEmpty());
    EXPECT_TRUE(noFolder.error.startsWith(QStringLiteral("cannot make ") + blocked)) << noFolder.error.toStdString();

    // A folder nobody may write in (root may, so this part needs an ordinary user).
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(folder()));
        // Mode 0555 keeps the folder listable but not writable, so only the write step fails.
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
        const SavedSnapshot readOnly = saveSnapshot(picture(8, 8), folder(), QStringLiteral("/v/clip.mp4"), 1, 1);
        ::chmod(QFile::encodeName(folder()).constData(), 0755);
        EXPECT_TRUE(readOnly.path.isEmpty());
        EXPECT_TRUE(readOnly.error.startsWith(QStringLiteral("cannot write in "))) << readOnly.error.toStdString();
    }
}

// Sets up one file of plain text, a copy with mode 0 and a copy inside a mode 0 folder, so all
// three reasons can be produced.
TEST(Unplayable, NamesTheFileAndWhyItDidNotPlay)
{
    QTemporaryDir dir;
    const QString junk = dir.path() + QStringLiteral("/junk.mp4");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no video");
    file.close();
    const QString locked = dir.path() + QStringLiteral("/locked.avi");
    QFile::copy(junk, locked);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString closedFolder = dir.path() + QStringLiteral("/closed");
    ASSERT_TRUE(QDir().mkdir(closedFolder));
    QFile::copy(junk, closedFolder + QStringLiteral("/inside.wmv"));
    ASSERT_EQ(::chmod(QFile::encodeName(closedFolder).constData(), 0), 0);

    // Root would read the locked files anyway, so the lambda drops the effective identity for the
    // one call and then takes root back.
    const auto reasonAsUser = [](const QString &path) {
        // Root reads everything; the permission cases are looked at as nobody.
        const bool root = ::geteuid() == 0;
        if (root && ::seteuid(65534) != 0)
            return QStringLiteral("(cannot give up root)");
        const QString reason = unplayableReason(path);
        // If root cannot be restored, the rest of the run would go on under the lower identity, so
        // the process stops here.
        if (root && ::seteuid(0) != 0)
            std::abort();
        return reason;
    };
    // Opening the temporary folder to others lets the lower identity reach the files, so only the
    // modes set above block reading.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    EXPECT_EQ(unplayableReason(dir.path() + QStringLiteral("/gone.mp4")), QStringLiteral("missing"));
    // A path below a regular file and an empty path both count as missing rather than unreadable.
    EXPECT_EQ(unplayableReason(junk + QStringLiteral("/below-a-file.mp4")), QStringLiteral("missing"));
    EXPECT_EQ(unplayableReason(QString()), QStringLiteral("missing"));
    EXPECT_EQ(reasonAsUser(locked), QStringLiteral("cannot be read"));
    EXPECT_EQ(reasonAsUser(closedFolder + QStringLiteral("/inside.wmv")), QStringLiteral("cannot be read"));
    EXPECT_EQ(unplayableReason(junk), QStringLiteral("not a playable video"));
    // A folder exists and is readable, so it falls through to the last reason.
    EXPECT_EQ(unplayableReason(dir.path()), QStringLiteral("not a playable video"));

    // The notice is the file name alone, a newline, then the reason.
    EXPECT_EQ(unplayableNotice(junk), QStringLiteral("junk.mp4\nnot a playable video"));

    ::chmod(QFile::encodeName(closedFolder).constData(), 0755);
}

} // namespace
} // namespace tessa
