// The list editing as the main window wires it: real Form1, real rebuilds.

#include "editingrig.h"
#include "form1.h"
#include "playlistrebuild.h"
#include "programinfo.h"
#include "scrambler.h"
#include "testpaths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

using namespace tessa;
using namespace tessa::testing;
using settings::Key;

namespace {

// Unlike EditingRig, builds no lists itself: each test loads a real Form1 whose program folder is
// the temporary `program` tree.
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
        // Cleared before `program`'s temporary folder is removed.
        setProgramFolder(QString());
        settings::resetForTesting();
    }

    // Form_Load starts the initial work; a form that never settles is only a non-fatal failure.
    std::unique_ptr<Form1> load()
    {
        auto form = std::make_unique<Form1>();
        form->Form_Load();
        EXPECT_TRUE(settled(*form));
        return form;
    }
    static bool settled(Form1 &form)
    {
        // Both the form's busy state and the rebuilder can outlast an edit, so both are checked,
        // for up to 20 seconds.
        return QTest::qWaitFor([&] { return !form.isBusy() && !form.playListRebuilder().isRunning(); }, 20000);
    }
    static QStringList playList(const Form1 &form)
    {
        // Reads the items of the play list through its PlayListRebuilder type.
        return static_cast<const PlayListRebuilder &>(form.playList()).items();
    }

    static void drop(QTreeWidget *list, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // The enter event comes first, as in a real drag, so the list's enter handling runs before
        // the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }

    static QPoint centreOf(const QTreeWidget *list, int row)
    {
        // Viewport coordinates, which is what mouse events sent to the viewport expect.
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    // A move over the file list with the left button held.
    static void dragTo(QTreeWidget *list, QPoint at)
    {
        // NoButton as the changed button with LeftButton held is how Qt describes a move during a
        // drag.
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
    }

    QTemporaryDir home;
    Tree program;
    FakeMessageBoxes boxes;
};

} // namespace

TEST_F(Form1Lists, FirstStartRecordsTheSamplesAndTheButtonPutsThemInThePlayList)
{
    program.files({"Samples/Mandelbrot Dive.mp4", "Samples/Colour Drift.avi"});
    auto form = load();
    // The record is scrambled with kSampleListKey and joins full paths with '|', in name order:
    // Colour Drift before Mandelbrot Dive, not creation order.
    EXPECT_EQ(UnscrambleText(settings::read(Key::SampleList), kSampleListKey),
              program.path("Samples/Colour Drift.avi") + "|" + program.path("Samples/Mandelbrot Dive.mp4"));

    // One answer, false, is queued for the box the button may show; the samples are still added to
    // both lists.
    boxes.answers = {false};
    QTest::mouseClick(form->PushButton5, Qt::LeftButton);
    ASSERT_TRUE(settled(*form));
    const QStringList samples{program.path("Samples/Colour Drift.avi"), program.path("Samples/Mandelbrot Dive.mp4")};
    EXPECT_EQ(textsOf(*form->ListView1), samples);
    EXPECT_EQ(playList(*form), samples);

    // A later start leaves the record alone, even when the folder has changed.
    program.file("Samples/Hue Wheel.mov");
    // Hue Wheel.mov was added after the first start; the record read now must survive a reload
    // unchanged.
    const QString recorded = settings::read(Key::SampleList);
    form.reset();
    form = load();
    EXPECT_EQ(settings::read(Key::SampleList), recorded);
}

TEST_F(Form1Lists, DropsAndEditsReachThePlayList)
{
    // A stored sample record, so this load is not a first start.
    settings::save(Key::SampleList, QStringLiteral("recorded"));
    Tree tree;
    tree.files({"F/a.avi", "F/notes.txt", "c.mp4", "G/g.wmv", "G/skip.txt"});
    auto form = load();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // Everything inside a folder dropped on ListView1 is added, notes.txt included, followed by
    // the loose file in drop order.
    drop(form->ListView1, {QUrl::fromLocalFile(tree.path("F")), QUrl::fromLocalFile(tree.path("c.mp4"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView1->topLevelItemCount() == 3; }, 20000));
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/a.avi", "F/notes.txt", "c.mp4"}));

    // A folder dropped on ListView5 is listed with a trailing slash, and only g.wmv from it
    // reaches the play list, not skip.txt.
    drop(form->ListView5, {QUrl::fromLocalFile(tree.path("G"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListView5->topLevelItemCount() == 1; }, 20000));
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(textsOf(*form->ListView5)), QStringList{"G/"});
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/a.avi", "F/notes.txt", "c.mp4", "G/g.wmv"}));

    // Remove the first file with Delete: the PlayList follows.
    form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
    QTest::keyClick(form->ListView1, Qt::Key_Delete);
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), (QStringList{"F/notes.txt", "c.mp4", "G/g.wmv"}));

    // "Clear List" empties the file list only.
    QTest::mouseClick(form->PushButton4, Qt::LeftButton);
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(tree.relative(playList(*form)), QStringList{"G/g.wmv"});
    // No message box in any of these steps.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Form1Lists, ADragThatMovedAnEntryRebuildsOnceWhenTheButtonComesUp)
{
    settings::save(Key::SampleList, QStringLiteral("recorded"));
    auto form = load();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTreeWidget *const list = form->ListView1;
    // The entries bypass the editor, so the lists are correlated and settled before the spy is
    // attached; the spy then counts only rebuilds started by the mouse.
    for (const char *path : {"/v/A.mp4", "/v/B.mp4", "/v/C.mp4"})
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(path)}));
    form->CorrelateListviewsWrapper();
    ASSERT_TRUE(settled(*form));
    // Counts each PlayListRebuilder::started signal from here on.
    QSignalSpy rebuilds(&form->playListRebuilder(), &PlayListRebuilder::started);

    // A press and release without a move changes nothing and rebuilds nothing.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    EXPECT_EQ(rebuilds.count(), 0);

    // "Play in order" right after the drag plays the order the list shows.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    // Two moves carry A from row 0 past B and C to row 2, giving B, C, A.
    dragTo(list, centreOf(list, 1));
    dragTo(list, centreOf(list, 2));
    EXPECT_EQ(rebuilds.count(), 0) << "not while the entry is still on its way";
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centreOf(list, 2));
    // One rebuild on release, however many rows the entry moved.
    EXPECT_EQ(rebuilds.count(), 1);
    ASSERT_TRUE(settled(*form));
    EXPECT_EQ(playList(*form), (QStringList{"/v/B.mp4", "/v/C.mp4", "/v/A.mp4"}));
}

TEST_F(Form1Lists, TheDragPointerLastsAsLongAsTheDragWhateverBusyPeriodComesBetween)
{
    settings::save(Key::SampleList, QStringLiteral("recorded"));
    // drag.ico in the program folder gives the drag its bitmap pointer.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSA_SOURCE_DIR "/resources/drag.ico"), program.path("drag.ico")));
    auto form = load();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTreeWidget *const list = form->ListView1;
    for (const char *path : {"/v/A.mp4", "/v/B.mp4"})
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(path)}));
    QWidget *const viewport = list->viewport();
    // The viewport's own cursor shape, or CustomCursor when WA_SetCursor shows it has none set.
    const auto ownPointer = [&] {
        return viewport->testAttribute(Qt::WA_SetCursor) ? viewport->cursor().shape() : Qt::CustomCursor;
    };
    const Qt::CursorShape none = Qt::CustomCursor; // stands for "no pointer of its own"

    // A busy period that begins while the button is held and ends after it came up.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(list, 0));
    // Pressing alone sets the drag pointer.
    EXPECT_EQ(ownPointer(), Qt::BitmapCursor);
    form->beginBusy();
    // Busy puts the hourglass on the viewport too.
    EXPECT_EQ(ownPointer(), Qt::WaitCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(list, 0));
    // Releasing while busy removes the viewport's own pointer; only the window keeps its wait
    // cursor.
    EXPECT_EQ(ownPointer(), none);
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor) << "the window's hourglass shows through";
    form->endBusy();
    EXPECT_EQ(ownPointer(), none) << "no drag pointer once the drag is over";

    // One that ends while the button is still held gives the drag its pointer back.
    form->beginBusy();
    // Pressed while already busy: the hourglass shows first, and ending the busy period restores
    // the drag pointer because the button is still down.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(list, 1));
    EXPECT_EQ(ownPointer(), Qt::WaitCursor) << "the hourglass over the whole window while busy";
    form->endBusy();
    EXPECT_EQ(ownPointer(), Qt::BitmapCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(list, 1));
    EXPECT_EQ(ownPointer(), none);
}
