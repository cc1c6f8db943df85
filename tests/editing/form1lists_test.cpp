// The list editing as the main window wires it: real Form1, real rebuilds.

#include "editingrig.h"
#include "form1.h"
#include "playlistrebuild.h"
#include "programinfo.h"
#include "scrambler.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

using namespace tessa;
using namespace tessa::testing;
using settings::Key;

namespace {

// Each test gets its own config folder through XDG_CONFIG_HOME, a fresh settings store and its own
// program folder tree; TearDown undoes the folder and the store so no later test sees them.
class Form1Lists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings::resetForTesting();
        setProgramFolder(program.root());
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        settings::resetForTesting();
    }

    std::unique_ptr<Form1> load()
    {
        auto form = std::make_unique<Form1>();
        form->Form_Load();
        EXPECT_TRUE(settled(*form));
        return form;
    }
    static bool settled(Form1 &form)
    {
        // List rebuilds run after the call that starts them, so a test waits up to 20 seconds for
        // the form to be idle and the rebuilder to stop.
        return QTest::qWaitFor([&] { return !form.isBusy() && !form.playListRebuilder().isRunning(); }, 20000);
    }
    static QStringList playList(const Form1 &form)
    {
        // The PlayList is read through its PlayListRebuilder interface to get its items.
        return static_cast<const PlayListRebuilder &>(form.playList()).items();
    }

    // The enter event is sent before the drop, as in a real drag, both at the same point of the
    // list's viewport.
    static void drop(QTreeWidget *list, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }

    QTemporaryDir home;
    Tree program;
    // Any box the form shows is recorded here, so none blocks a test.
    FakeMessageBoxes boxes;
};

} // namespace

TEST_F(Form1Lists, FirstStartRecordsTheSamplesAndTheButtonPutsThemInThePlayList)
{
    program.files({"Samples/Mandelbrot Dive.mp4", "Samples/Colour Drift.avi"});
    auto form = load();
    // The record is the sample paths in name order, Colour Drift before Mandelbrot Dive, joined
    // with "|" and scrambled with kSampleListKey.
    EXPECT_EQ(UnscrambleText(settings::read(Key::Snapshot), kSampleListKey),
              program.path("Samples/Colour Drift.avi") + "|" + program.path("Samples/Mandelbrot Dive.mp4"));

    // A question the button may ask is answered No.
    boxes.answers = {false};
    QTest::mouseClick(form->PushButton5, Qt::LeftButton);
    ASSERT_TRUE(settled(*form));
    const QStringList samples{program.path("Samples/Colour Drift.avi"), program.path("Samples/Mandelbrot Dive.mp4")};
    EXPECT_EQ(textsOf(*form->ListView1), samples);
    EXPECT_EQ(playList(*form), samples);

    // A later start leaves the record alone, even when the folder has changed.
    program.file("Samples/Hue Wheel.mov");
    const QString recorded = settings::read(Key::Snapshot);
    form.reset();
    form = load();
    // The record stays the same although Hue Wheel.mov was added to the folder.
    EXPECT_EQ(settings::read(Key::Snapshot), recorded);
}

TEST_F(Form1Lists, DropsAndEditsReachThePlayList)
{
    // A record already present makes this start a later start.
    settings::save(Key::Snapshot, QStringLiteral("recorded"));
    Tree tree;
    tree.files({"F/a.avi", "F/notes.txt", "c.mp4", "G/g.wmv", "G/skip.txt"});
    auto form = load();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // Folder F adds both its files, notes.txt included, and c.mp4 adds itself: three rows.
    drop(form->ListView1, {QUrl::fromLocalFile(tree.path("F")), QUrl::fromLocalFile(tree.path("c.mp4"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->topLevelItemCount() == 3; }, 20000));
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/a.avi", "F/notes.txt", "c.mp4"}));

    // In ListView5 the folder stays as one row, "G/", and only g.wmv from it reaches the PlayList,
    // without skip.txt.
    drop(form->ListView5, {QUrl::fromLocalFile(tree.path("G"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView5->topLevelItemCount() == 1; }, 20000));
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(textsOf(*form->ListView5)), QStringList{"G/"});
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/a.avi", "F/notes.txt", "c.mp4", "G/g.wmv"}));

    // Remove the first file with Delete: the PlayList follows.
    form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
    // Delete removes the current row, and the rebuild drops a.avi from the PlayList.
    QTest::keyClick(form->ListView1, Qt::Key_Delete);
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/notes.txt", "c.mp4", "G/g.wmv"}));

    // "Clear List" empties the file list only.
    QTest::mouseClick(form->PushButton4, Qt::LeftButton);
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), QStringList{"G/g.wmv"});
    // None of these drops or edits raises a box.
    EXPECT_TRUE(boxes.shown.isEmpty());
}
