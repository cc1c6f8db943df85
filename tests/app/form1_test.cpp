/*
 * Tests Form1's start-up, options, lists, pointers and closing. Each test gets a temporary config
 * home and an empty program folder. Message boxes go to FakeMessageBoxes and random draws come
 * from FakeRandomSource, so the expected reports and draws can be checked. Form_Load is called
 * directly on a form that is never shown, unless a test shows it. Play list rebuilds run while the
 * event loop turns, so most tests wait with waitForIdle before looking at play list results. Skin
 * and pointer files are copied into the program folder only by the tests that need them.
 */
#include "form1.h"

#include "errortrap.h"
#include "fakemessageboxes.h"
#include "fakerandomsource.h"
#include "fileexists.h"
#include "form2.h"
#include "givenpaths.h"
#include "optionrestore.h"
#include "optionspanel.h"
#include "playbackcontroller.h"
#include "playlistrebuild.h"
#include "programinfo.h"
#include "settingsstore.h"
#include "testpaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toUtf8().replace('\r', "\\r").replace('\n', "\\n").constData() << '"';
}

using namespace tessa;
using settings::Key;

namespace {

// The location text errorReportText is expected to give for every report from Form_Load; the
// trailing space is part of it.
const QString kLoad = QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load ");

class Form1Test : public ::testing::Test
{
protected:
    // XDG_CONFIG_HOME is set before the store is reset, and the sample list is saved after the
    // reset, so each test starts from a store in its own temporary home.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && folder.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings::resetForTesting();
        setProgramFolder(folder.path()); // an empty program folder: no skin, no pointer file
        // The sample list is another part's business; a stored one keeps start-up from building it.
        settings::save(Key::SampleList, QStringLiteral("recorded"));
    }
    // Clearing the program folder keeps later code from using this fixture's folder, which is
    // deleted along with the fixture.
    void TearDown() override { setProgramFolder(QString()); }

    // Only Form_Load runs; the form is not shown, so no show-time step happens here.
    std::unique_ptr<Form1> load()
    {
        auto form = std::make_unique<Form1>();
        form->Form_Load();
        return form;
    }
    // True once no rebuild is running and the busy count is zero, or false after 10 seconds.
    // qWaitFor keeps processing events meanwhile, so queued rebuild results can arrive.
    static bool waitForIdle(Form1 &form)
    {
        return QTest::qWaitFor([&] { return !form.playListRebuilder().isRunning() && !form.isBusy(); }, 10000);
    }
    // The column 0 text of each top-level item, in list order.
    static QStringList items(const QTreeWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(0));
        return texts;
    }
    // A missing settings file reads as an empty array, so contains() checks are false before
    // anything has been written.
    QByteArray settingsBytes() const
    {
        QFile file(settingsFilePath(settings::kApplication));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Copies a file from the source tree's resources into the program folder under the name `as`,
    // creating its subfolders first.
    void copyResource(const QString &name, const QString &as)
    {
        QDir().mkpath(QFileInfo(folder.path() + QLatin1Char('/') + as).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSA_SOURCE_DIR "/resources/") + name, folder.path() + QLatin1Char('/') + as));
    }

    QTemporaryDir home;
    QTemporaryDir folder;
    tessa::testing::FakeMessageBoxes boxes;
    tessa::testing::FakeRandomSource random{{0.5}}; // 51: not the home page's 7
};

} // namespace

// A first start shows the documented defaults, raises no box, and writes no option to the settings
// file.
TEST_F(Form1Test, FirstStartShowsTheDefaultsAndWritesNoOption)
{
    const auto form = load();
    const OptionsPanel &o = *form->options;
    for (const QCheckBox *box : {o.Check1, o.Check2, o.Check3, o.Check4, o.Check5})
        EXPECT_FALSE(box->isChecked()) << qPrintable(box->objectName());
    EXPECT_EQ(o.Text1->text(), QStringLiteral("5865"));
    EXPECT_EQ(o.Text2->text(), QStringLiteral("6705"));
    EXPECT_EQ(o.Text3->text(), QStringLiteral("10"));
    EXPECT_EQ(o.Text4->text(), QStringLiteral("4"));
    EXPECT_EQ(o.Text5->text(), QStringLiteral("10"));
    EXPECT_TRUE(o.Option1->isChecked());
    EXPECT_FALSE(o.Option2->isChecked());
    EXPECT_TRUE(o.Option3->isChecked());
    EXPECT_FALSE(o.Option4->isChecked());
    EXPECT_FALSE(o.Text3->isEnabled());
    EXPECT_FALSE(o.Text4->isEnabled());
    EXPECT_EQ(form->ListView5->topLevelItemCount(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(form->isVisible()) << "the window shows only once start-up is over";
    EXPECT_FALSE(settingsBytes().contains("Check1")) << "restoring defaults writes nothing";
    EXPECT_FALSE(settingsBytes().contains("Height"));

    // The window itself.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaview"));
    EXPECT_EQ(form->size(), QSize(536, 683)); // 8040 x 10245 twips
    // Equal minimum and maximum sizes keep the window at one fixed size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white)) << "no skin file: white";
    EXPECT_TRUE(form->styleSheet().isEmpty());

    // The lists' columns.
    EXPECT_EQ(form->ListView1->columnCount(), 1);
    EXPECT_EQ(form->ListView1->headerItem()->text(0), QStringLiteral(" Video File(s)"));
    EXPECT_EQ(form->ListView1->header()->sectionSize(0), 467);
    EXPECT_TRUE(form->ListView1->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
    EXPECT_EQ(form->ListView5->columnCount(), 2);
    EXPECT_EQ(form->ListView5->headerItem()->text(0), QStringLiteral(" Video Folder(s):"));
    EXPECT_EQ(form->ListView5->headerItem()->text(1), QString());
    EXPECT_EQ(form->ListView5->header()->sectionSize(0), 453);
    // The second column is at most one pixel wide, so only the folder column shows.
    EXPECT_LE(form->ListView5->header()->sectionSize(1), 1);
    for (const QTreeWidget *list : {form->ListView1, form->ListView5})
        EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle) << "a long path keeps its file name in sight";
    EXPECT_EQ(form->ListView1->geometry(), QRect(8, 8, 520, 89));
    EXPECT_EQ(form->PushButton21->geometry(), QRect(272, 265, 256, 27));
}

// Entries are separated by ';'. Blank or all-space entries are skipped, but an entry that has text
// keeps its leading spaces, as "  /lead/" shows. Even an empty result starts a rebuild, which
// reports 0 videos.
TEST_F(Form1Test, StoredFolderListSkipsBlankEntriesAndIsRebuilt)
{
    struct Case
    {
        QString stored;
        QStringList restored;
    };
    const Case cases[] = {
        {QStringLiteral("/srv/a/;;  ;/srv/b/;"), {QStringLiteral("/srv/a/"), QStringLiteral("/srv/b/")}},
        {QStringLiteral("  /lead/;"), {QStringLiteral("  /lead/")}},
        {QStringLiteral(" ;;  ;"), {}},
    };
    for (const Case &c : cases) {
        settings::save(Key::FolderList, c.stored);
        const auto form = load();
        EXPECT_EQ(items(form->ListView5), c.restored) << qPrintable(c.stored);
        ASSERT_TRUE(waitForIdle(*form));
        EXPECT_EQ(form->statusLine->text(), QStringLiteral("0 videos in the play list")) << "the play list was rebuilt";
    }
}

// notes.txt is not counted, so three of the four files end up in the play list; the test also pins
// c.wmv to the second place.
TEST_F(Form1Test, FoldersFromTheStoreFillThePlayList)
{
    QTemporaryDir videos;
    for (const char *name : {"b.mp4", "a.avi", "c.wmv", "notes.txt"}) {
        QFile file(videos.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    settings::save(Key::FolderList, videos.path() + QStringLiteral("/;"));
    const auto form = load();
    ASSERT_TRUE(waitForIdle(*form));
    ASSERT_EQ(form->playList().count(), 3);
    EXPECT_EQ(form->playList().item(1), videos.path() + QStringLiteral("/c.wmv"));
    EXPECT_EQ(form->statusLine->text(), QStringLiteral("3 videos in the play list"));
}

// Each key stored with an unconvertible value yields one report, carrying that restore step's
// number. The steps are listed in ascending order, so the boxes appear in the order of the cases.
// "1e999" reads as a number but does not fit, so it is reported as an overflow, not a type
// mismatch.
TEST_F(Form1Test, StoredValueThatDoesNotConvertIsReportedWithItsStepAndTheRestRestored)
{
    struct Case
    {
        Key key;
        QString stored;
        int step;
        QString description;
    };
    const Case cases[] = {
        {Key::LoopVideos, QStringLiteral("yes"), 132, failures::typeMismatch()},
        {Key::PlayOnlyCount, QStringLiteral("maybe"), 142, failures::typeMismatch()},
        {Key::LimitPlayLength, QStringLiteral("1x"), 162, failures::typeMismatch()},
        {Key::PlayRandomly, QStringLiteral("1e999"), 168, failures::overflow()},
    };
    for (const Case &c : cases)
        settings::save(c.key, c.stored);
    // These values are valid. The expectations below show that they take effect even though other
    // steps failed.
    settings::save(Key::HideChrome, QStringLiteral("1"));
    settings::save(Key::HideChromeSeconds, QStringLiteral("7"));
    settings::save(Key::MuteAudio, QStringLiteral("1"));
    settings::save(Key::PlayInOrder, QStringLiteral("True"));
    settings::save(Key::PlayLengthSeconds, QStringLiteral("3"));

    const auto form = load();
    ASSERT_EQ(boxes.shown.size(), 4) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes.shown[i].title, QStringLiteral("Application Error"));
        EXPECT_EQ(boxes.shown[i].text, errorReportText(cases[i].description, kLoad, cases[i].step));
    }
    // The report layout: the description, CRLF, the location ending " at line N", then "\r\r"
    // before the rest of the text.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Type mismatch\r\nin Tessaplay2021/08/31.Form1.Form_Load at line 132\r\rPlease email")));

    // The pure restore that the fuzzer drives agrees with start-up on every report.
    QHash<Key, QString> stored{{Key::HideChrome, QStringLiteral("1")}, {Key::HideChromeSeconds, QStringLiteral("7")}};
    for (const Case &c : cases)
        stored.insert(c.key, c.stored);
    const RestoredOptions pure = restoreOptions(stored);
    ASSERT_EQ(pure.reports.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pure.reports[i].step, cases[i].step);
        EXPECT_EQ(pure.reports[i].description, cases[i].description);
    }

    const OptionsPanel &o = *form->options;
    EXPECT_FALSE(o.Check1->isChecked()) << "a failed step leaves its control as it was";
    EXPECT_FALSE(o.Check4->isChecked());
    EXPECT_FALSE(o.Text5->isEnabled());
    EXPECT_TRUE(o.Option1->isChecked());
    // HideChrome=1 checks Check2 and enables Text3, which gets the stored 7.
    EXPECT_TRUE(o.Check2->isChecked());
    EXPECT_TRUE(o.Text3->isEnabled());
    EXPECT_EQ(o.Text3->text(), QStringLiteral("7"));
    EXPECT_TRUE(o.Check5->isChecked());
    EXPECT_EQ(o.Text5->text(), QStringLiteral("3"));
    // "True" is accepted as a true value, so Option4 replaces the default Option3.
    EXPECT_TRUE(o.Option4->isChecked());
    EXPECT_FALSE(o.Option3->isChecked());
}

// Every key is stored with a valid value. PlayLengthSeconds is stored as an empty text, which
// restores as empty.
TEST_F(Form1Test, RestoringEveryOptionRewritesNothing)
{
    const std::pair<Key, const char *> stored[] = {
        {Key::LoopVideos, "1"},         {Key::HideChrome, "1"},           {Key::RandomStart, "1"},      {Key::LimitPlayLength, "1"},
        {Key::MuteAudio, "1"},         {Key::PlayAllVideos, "False"},      {Key::PlayOnlyCount, "True"},  {Key::PlayRandomly, "False"},
        {Key::PlayInOrder, "True"},     {Key::PlayerHeight, "900"},         {Key::PlayerWidth, "1200"},    {Key::HideChromeSeconds, "5"},
        {Key::SimultaneousCount, "2"},          {Key::PlayLengthSeconds, ""}, {Key::FolderList, "/nowhere/;"},
    };
    for (const auto &[key, text] : stored)
        settings::save(key, QString::fromLatin1(text));
    // Compared byte for byte after load and rebuild, so any write-back fails the test, even one
    // with the same values.
    const QByteArray before = settingsBytes();

    const auto form = load();
    const OptionsPanel &o = *form->options;
    EXPECT_TRUE(o.loopVideos() && o.hideChrome() && o.randomStart() && o.limitPlayLength() && o.muteAudio());
    EXPECT_TRUE(o.playOnlyCount() && o.playInOrder());
    EXPECT_TRUE(o.Text3->isEnabled() && o.Text4->isEnabled() && o.Text5->isEnabled());
    EXPECT_EQ(o.playerHeight(), QStringLiteral("900"));
    EXPECT_EQ(o.playerWidth(), QStringLiteral("1200"));
    EXPECT_EQ(o.playLengthSeconds(), QString());
    ASSERT_TRUE(waitForIdle(*form));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Closing stores ListView5's items, each followed by ';' exactly as typed, leading space and inner
// ';' included. ListView1's items are never stored.
TEST_F(Form1Test, ClosingStoresTheFolderListAndUnloadsOnce)
{
    settings::save(Key::FolderList, QStringLiteral("/old/;"));
    const auto form = load();
    ASSERT_TRUE(waitForIdle(*form));
    QSignalSpy unloading(form.get(), &Form1::unloading);
    form->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("/v/never-stored.avi")}));
    form->ListView5->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral(" /with;semicolon/")}));
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(settings::read(Key::FolderList), QStringLiteral("/old/; /with;semicolon/;"));
    EXPECT_FALSE(settingsBytes().contains("never-stored"));
    // unloading is emitted on the first close only. The second close still stores the now-empty
    // folder list as the empty text but sends no second signal.
    EXPECT_EQ(unloading.count(), 1);

    form->show();
    form->ListView5->clear();
    form->close();
    EXPECT_EQ(settings::read(Key::FolderList), QString()) << "an empty list stores the empty text";
    EXPECT_EQ(unloading.count(), 1);
}

TEST_F(Form1Test, StartedWithPathsListsThemAndLeavesTheStoredFolderListAlone)
{
    QTemporaryDir videos;
    QFile clip(videos.path() + QStringLiteral("/clip.mkv"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    const QString stored = QStringLiteral("/stored/a/;/stored/b/;");
    settings::save(Key::FolderList, stored);

    GivenPaths given;
    given.lists.files = {clip.fileName()};
    given.lists.folders = {videos.path() + QLatin1Char('/')};
    given.lists.leftOut = 2;
    Form1 form;
    // useGivenPaths must come before Form_Load. The lists then come from the given paths alone,
    // and the folder list stored in the settings is left unchanged.
    form.useGivenPaths(given);
    form.Form_Load();
    EXPECT_EQ(items(form.ListView1), given.lists.files);
    EXPECT_EQ(items(form.ListView5), given.lists.folders) << "the stored folder list is not mixed in";
    ASSERT_TRUE(waitForIdle(form));
    EXPECT_EQ(form.playListRebuilder().items(), given.lists.files) << "the folder holds no video of the seven kinds";

    // Once start-up is over, one box counts what was left out; nothing starts playing.
    form.show();
    // The count box appears only after show(), so the test turns the event loop until a box
    // arrives, for 5 seconds at most. given.play is false, so no player window opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.isEmpty(); }, 5000));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("2 of the given paths could not be found or read and were left out."));
    EXPECT_TRUE(form.playback->windows().isEmpty());

    // Folders added by hand in such a run are not kept either.
    form.ListView5->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("/by/hand/")}));
    EXPECT_TRUE(form.close());
    // In a run started with paths, closing leaves the stored text untouched.
    EXPECT_EQ(settings::read(Key::FolderList), stored);
}

TEST_F(Form1Test, PlayWithGivenPathsStartsOnceThePlayListIsBuilt)
{
    // Two videos that only the folder's scan finds: a press before the rebuild has ended would
    // find an empty play list.
    QTemporaryDir videos;
    for (const char *name : {"a.mp4", "b.avi"}) {
        QFile file(videos.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Random play is off and play in order is on, so the order of the windows is fixed and can be
    // checked.
    settings::save(Key::PlayRandomly, QStringLiteral("False"));
    settings::save(Key::PlayInOrder, QStringLiteral("True")); // "Play in order"
    GivenPaths given;
    given.lists.folders = {videos.path() + QLatin1Char('/')};
    given.play = true;
    Form1 form;
    form.useGivenPaths(given);
    form.Form_Load();
    form.show();
    // Waits for two windows or for any box, whichever comes first. The box check comes before
    // ASSERT_TRUE(opened), so an error box's text is shown if opening failed.
    const bool opened = QTest::qWaitFor([&] { return form.playback->windows().size() == 2 || !boxes.shown.isEmpty(); }, 20000);
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    ASSERT_TRUE(opened);
    ASSERT_EQ(form.playback->windows().size(), 2);
    // While videos play, PushButton2 reads "Stop".
    EXPECT_EQ(form.PushButton2->text(), QStringLiteral("Stop"));
    QStringList captions;
    for (const Form2 *window : form.playback->windows())
        captions.append(window->windowTitle());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("b.avi"), QStringLiteral("a.mp4")})) << "avi comes before mp4";
    form.close();
}

TEST_F(Form1Test, SkinAppliesOnlyWhenItsFileExists)
{
    // A skin file sets a style sheet and the window colour to the application palette's Button
    // colour.
    copyResource(QStringLiteral("x/o.cjs"), QStringLiteral("x/o.cjs"));
    const auto form = load();
    EXPECT_FALSE(form->styleSheet().isEmpty());
    EXPECT_EQ(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A skin that is there but cannot be read is reported; the window still starts.
    QFile::remove(folder.path() + QStringLiteral("/x/o.cjs"));
    // A folder in place of the skin file exists but cannot be read as one. That gives one report,
    // from step 104, and no style sheet.
    QDir().mkpath(folder.path() + QStringLiteral("/x/o.cjs"));
    const auto broken = load();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Form_Load at line 104\r\r")));
    EXPECT_TRUE(broken->styleSheet().isEmpty());
}

TEST_F(Form1Test, HandPointerComesFromItsFileAndNeverCoversTheBusyPointer)
{
    {
        const auto plain = load();
        EXPECT_FALSE(plain->hasHandPointer());
        EXPECT_FALSE(plain->PushButton1->testAttribute(Qt::WA_SetCursor)) << "default pointer without the file";
    }
    copyResource(QStringLiteral("HAND-M.CUR"), QStringLiteral("HAND-M.CUR"));
    const auto form = load();
    ASSERT_TRUE(waitForIdle(*form)); // start-up's rebuild shows the busy pointer for a moment
    ASSERT_TRUE(form->hasHandPointer());
    // The pointer comes from HAND-M.CUR, with hot spot (12, 1) and a 32 by 32 picture. Every
    // listed button gets it, and the options' check boxes keep their own pointer.
    EXPECT_EQ(form->HandPointer.hotSpot(), QPoint(12, 1));
    EXPECT_EQ(form->HandPointer.pixmap().size(), QSize(32, 32));
    const QList<QPushButton *> buttons{form->PushButton1, form->PushButton2, form->PushButton3, form->PushButton4,
                                       form->PushButton5, form->PushButton6, form->PushButton15, form->PushButton21};
    for (QPushButton *button : buttons)
        EXPECT_EQ(button->cursor().shape(), Qt::BitmapCursor) << qPrintable(button->objectName());
    EXPECT_FALSE(form->options->Check1->testAttribute(Qt::WA_SetCursor));

    // BusyPointer is counted, and while it shows the hand gives way everywhere.
    form->beginBusy();
    form->beginBusy();
    form->endBusy();
    EXPECT_TRUE(form->isBusy());
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
    for (QPushButton *button : buttons)
        EXPECT_EQ(button->cursor().shape(), Qt::WaitCursor) << qPrintable(button->objectName());
    EXPECT_EQ(form->options->Text1->cursor().shape(), Qt::WaitCursor);
    form->endBusy();
    form->endBusy(); // one too many changes nothing
    EXPECT_FALSE(form->isBusy());
    EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);
    // Once the count is back to zero, each widget gets its own pointer back: the hand on buttons,
    // the I-beam on the text field.
    EXPECT_EQ(form->PushButton2->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->options->Text1->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(Form1Test, PointerFileThatCannotBeLoadedIsReportedAndTheDefaultStays)
{
    // A file that is not a picture makes step 114 report "Invalid picture"; no hand pointer is set
    // anywhere.
    QFile junk(folder.path() + QStringLiteral("/HAND-M.CUR"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();
    const auto form = load();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, errorReportText(QStringLiteral("Invalid picture"), kLoad, 114));
    EXPECT_FALSE(form->hasHandPointer());
    EXPECT_FALSE(form->PushButton1->testAttribute(Qt::WA_SetCursor));
}

TEST_F(Form1Test, HomePageOpensOnADrawOfSevenOnly)
{
    struct Case
    {
        double draw;
        QString url;
        int opened;
    };
    const Case cases[] = {
        {0.06, QStringLiteral("https://tessaview.example/"), 1}, // 100 * 0.06 + 1 = 7
        {0.0699, QStringLiteral("https://tessaview.example/"), 1},
        {0.07, QStringLiteral("https://tessaview.example/"), 0}, // 8
        {0.05, QStringLiteral("https://tessaview.example/"), 0}, // 6
        {0.06, QString(), 0},                                    // no address: nothing opens
    };
    for (const Case &c : cases) {
        tessa::testing::FakeRandomSource draws({c.draw});
        Form1 form;
        form.homePageUrl = c.url;
        QList<QUrl> opened;
        // openUrl is replaced so that opened addresses are recorded instead of opened.
        form.openUrl = [&](const QUrl &url) {
            opened.append(url);
            return true;
        };
        form.Form_Load();
        EXPECT_EQ(opened.size(), c.opened) << c.draw;
        if (!opened.isEmpty()) {
            EXPECT_EQ(opened[0], QUrl(c.url));
        }
        EXPECT_EQ(draws.drawn(), 1) << "one draw, whatever it gives";
    }
}

TEST(FileExists, TellsWhetherAModificationTimeCanBeRead)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/clip.avi"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(FileExists(file.fileName()));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/missing.avi")));
    EXPECT_FALSE(FileExists(file.fileName() + QStringLiteral("/below-a-file")));
    EXPECT_FALSE(FileExists(QString()));
    // A three-unit name with an embedded NUL between 'a' and 'b' must read as missing, just like
    // the empty path and the path below a file.
    EXPECT_FALSE(FileExists(QString::fromUtf16(u"a\0b", 3)));
}

TEST_F(Form1Test, FitSizesTheNextStartsWindowsToTheScreen)
{
    const auto form = load();
    ASSERT_TRUE(waitForIdle(*form));
    QPushButton *fit = form->options->fitButton;
    // Fit stays disabled while the play list is empty or being rebuilt.
    EXPECT_FALSE(fit->isEnabled()) << "nothing to fit while the play list is empty";

    QTemporaryDir videos;
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"}) {
        QFile file(videos.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    form->ListView5->addTopLevelItem(new QTreeWidgetItem(QStringList{videos.path() + QLatin1Char('/')}));
    // CorrelateListviewsWrapper starts the rebuild. The rebuild may already have ended, so the
    // disabled check runs only while it is still running.
    form->CorrelateListviewsWrapper();
    if (form->playListRebuilder().isRunning()) {
        EXPECT_FALSE(fit->isEnabled()) << "nor while it is being rebuilt";
    }
    ASSERT_TRUE(waitForIdle(*form));
    ASSERT_EQ(form->playList().count(), 5);
    ASSERT_TRUE(fit->isEnabled());

    // Every window of the next start, laid out in rows as the start lays them, ends inside the
    // screen's available area; fewer windows at a time get larger ones.
    const QRect area = form->screen()->availableGeometry();
    // Replays the start's layout. The stored sizes are divided by 15 to get pixels, and a window
    // that would cross the right edge starts a new row. For example, with width 800 in a 1920-wide
    // area, window 2 sits at 800 and window 3 wraps to the next row, so three windows end at 2 *
    // height.
    const auto bottomOfRows = [&](int count) {
        const int width = form->options->playerWidth().toInt() / 15;
        const int height = form->options->playerHeight().toInt() / 15;
        int left = 0, top = 0;
        for (int i = 1; i < count; ++i) {
            left += width;
            if (left + width > area.width()) {
                left = 0;
                top += height;
            }
        }
        return top + height;
    };
    QTest::mouseClick(fit, Qt::LeftButton);
    const int allWidth = form->options->playerWidth().toInt();
    EXPECT_LE(bottomOfRows(5), area.height());
    EXPECT_LE(allWidth / 15, area.width());
    // The width is stored exactly as the field's text.
    EXPECT_EQ(settings::read(Key::PlayerWidth), form->options->playerWidth()) << "stored as typed";

    // With Option2 chosen and Text4 set to 2, Fit must give wider windows, and two of them in rows
    // must still end inside the available area.
    form->options->Option2->click();
    form->options->Text4->setText(QStringLiteral("2"));
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_GT(form->options->playerWidth().toInt(), allWidth);
    EXPECT_LE(bottomOfRows(2), area.height());
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}
