/*
 * Tests the sample list. SaveSampleList records the files in the program's Samples folder in
 * settings, in scrambled form. The PushButton5_Click handler reads that record, adds the files
 * that still exist and are not already listed, asks whether to open the folder, and requests a
 * rebuild. SamplesTest points the program folder at a temporary tree for each test and clears it
 * afterwards; storedList unscrambles the record with kSampleListKey.
 */
#include "samples.h"

#include "editingrig.h"
#include "errortrap.h"
#include "programinfo.h"
#include "scrambler.h"

using namespace tessa;
using namespace tessa::testing;
using settings::Key;

namespace {

class SamplesTest : public EditingRig
{
protected:
    // The program folder is set after the rig's own setup and cleared before the rig's teardown,
    // in the reverse order.
    void SetUp() override
    {
        EditingRig::SetUp();
        setProgramFolder(program.root());
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        EditingRig::TearDown();
    }

    QString sample(const QString &name) const { return program.path("Samples/" + name); }
    // Gives the plain record, full paths joined with '|', by reversing the scrambling with
    // kSampleListKey.
    QString storedList() const
    {
        return UnscrambleText(settings::read(Key::SampleList), kSampleListKey);
    }

    Tree program;
};

} // namespace

// The record holds every plain file in name order: a.wmv comes before b.avi although it was
// created later. Tilde names and non-videos are included, the subfolder is not, and the stored
// text cannot contain "Samples" as plain text.
TEST_F(SamplesTest, TheListIsTakenInListingOrderAndStoredScrambled)
{
    program.files({"Samples/b.avi", "Samples/a.wmv", "Samples/~c.mp4", "Samples/notes.txt"});
    program.folder("Samples/sub");
    SaveSampleList();
    const QString stored = settings::read(Key::SampleList);
    EXPECT_FALSE(stored.contains(QStringLiteral("Samples")));
    EXPECT_EQ(storedList(), QStringList({sample("a.wmv"), sample("b.avi"), sample("notes.txt"), sample("~c.mp4")})
                                .join(QLatin1Char('|')));
}

// A missing folder and an empty one both replace the earlier record "x" with the empty text.
TEST_F(SamplesTest, AnEmptyOrMissingFolderStoresTheEmptyText)
{
    settings::save(Key::SampleList, QStringLiteral("x"));
    SaveSampleList();
    EXPECT_EQ(settings::read(Key::SampleList), QString());
    program.folder("Samples");
    SaveSampleList();
    EXPECT_EQ(settings::read(Key::SampleList), QString());
}

// 400 long names are more than the scrambler takes, so SaveSampleList throws Failure and the
// setting reads as empty afterwards.
TEST_F(SamplesTest, AListTooLongForTheScramblerIsAFailureForTheCallersTrap)
{
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names.append(QStringLiteral("Samples/a sample clip with a long descriptive name %1.mp4").arg(i));
    program.files(names);
    EXPECT_THROW(SaveSampleList(), Failure);
    EXPECT_EQ(settings::read(Key::SampleList), QString());
}

// After a.wmv, b.avi and c.mp4 are recorded, c is deleted and d is added, so one click adds only
// a.wmv and b.avi, at the end. A.WMV in the list does not block a.wmv. The first answer, No, opens
// nothing. The second click adds nothing, since both are now listed, yet it still asks and
// rebuilds; its answer, Yes, opens Samples/.
TEST_F(SamplesTest, LoadingAddsRecordedSamplesOnceAndAsksEveryTime)
{
    program.files({"Samples/a.wmv", "Samples/b.avi", "Samples/c.mp4"});
    SaveSampleList();
    QFile::remove(sample("c.mp4"));            // deleted since: skipped
    program.file("Samples/d.mp4");             // added since: never offered
    fill(*fileList, {sample("A.WMV"), "/x.avi"}); // another letter case is another entry
    boxes.answers = {false, true};

    editor->PushButton5_Click();
    EXPECT_EQ(files(), (QStringList{sample("A.WMV"), "/x.avi", sample("a.wmv"), sample("b.avi")}));
    EXPECT_EQ(rebuilds, 1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].question);
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                             "(so that you can view them before working with them)?"));
    EXPECT_TRUE(shell.opened.isEmpty()); // No

    editor->PushButton5_Click();
    EXPECT_EQ(files().size(), 4);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(shell.opened, QStringList{program.path("Samples/")}); // Yes
}

// With no record, an empty one, or one that does not unscramble into paths, nothing is added and
// nothing is reported, but each of the four clicks still asks and rebuilds.
TEST_F(SamplesTest, NoOrDamagedRecordAddsNothingButStillAsks)
{
    program.files({"Samples/a.wmv"});
    editor->PushButton5_Click(); // nothing stored: read as "False"
    for (const QString &stored : {QString(), QStringLiteral("\u4e2d\u6587|||"), QStringLiteral("|\u00ff\u0001")}) {
        settings::save(Key::SampleList, stored);
        editor->PushButton5_Click();
    }
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 4);
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(rebuilds, 4);
}

TEST_F(SamplesTest, AnOverlongRecordIsReportedAndTheRebuildStillRuns)
{
    // A record one character longer than kScramblerMaxLength makes unscrambling fail with an
    // overflow. That goes to the error report; the rebuild still runs, and nothing is added.
    settings::save(Key::SampleList, QString(kScramblerMaxLength + 1, QLatin1Char('z')));
    editor->PushButton5_Click();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports()[0].startsWith(
        QStringLiteral("Overflow\r\nin Tessaplay2021/08/31.Form1.PushButton5_Click at line 100\r\r")));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(files().isEmpty());
}

// The record is split on '|'. Paths the exists test rejects and paths already listed are dropped,
// and a path named twice is added once: a.avi appears twice but comes back once. sampleListText
// joins folder + "/Samples/" + each name with '|', and no names give the empty text.
TEST(SampleList, EntriesToAddSkipMissingAndListedOnes)
{
    const auto exists = [](const QString &path) { return path != QStringLiteral("/p/Samples/gone.avi"); };
    EXPECT_EQ(sampleEntriesToAdd("/p/Samples/a.avi|/p/Samples/gone.avi|/p/Samples/b.avi|/p/Samples/a.avi",
                                 {"/p/Samples/b.avi"}, exists),
              QStringList{"/p/Samples/a.avi"});
    EXPECT_EQ(sampleListText("/p", {"a.wmv", "b.avi"}), QStringLiteral("/p/Samples/a.wmv|/p/Samples/b.avi"));
    EXPECT_EQ(sampleListText("/p", {}), QString());
}
