/*
 * Tests drive a real OptionsPanel through clicks, keys and focus changes. They check that each
 * change is written to the settings store at once, that dependent fields are enabled with the box
 * or button that controls them, and that restoring from the store either converts or throws,
 * without writing. They also check that leaving a field warns through the message-box seam. Each
 * test gets a fresh fixture whose settings live in a temporary config folder and whose message
 * boxes are a fake that records what was shown. Tests that depend on focus first show and activate
 * the panel, then wait on the event loop, because warnings and focus returns arrive as posted
 * events.
 */
#include "optionspanel.h"

#include "errortrap.h"
#include "fakemessageboxes.h"
#include "programinfo.h"
#include "qtmessageboxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessa;
using settings::Key;

namespace {

class OptionsPanelTest : public ::testing::Test
{
protected:
    // Pointing XDG_CONFIG_HOME at the temporary folder keeps every write of the test inside it.
    // The store is reset only after that folder has been chosen.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings::resetForTesting();
        settings::setWriteFailureReport(tellUser); // as the program reports it
    }
    // The report handler is cleared again, so the next test installs its own.
    void TearDown() override { settings::setWriteFailureReport(nullptr); }

    // A shown, active window, for what depends on the keyboard focus.
    OptionsPanel &shownPanel()
    {
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        return panel;
    }

    // Gives empty bytes when the file cannot be opened, for example when nothing has been written
    // yet.
    QByteArray fileBytes() const
    {
        QFile file(settingsFilePath(settings::kApplication));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built in declaration order and destroyed in reverse, so home and boxes both
    // exist for the whole life of the panel.
    QTemporaryDir home;
    tessa::testing::FakeMessageBoxes boxes;
    OptionsPanel panel;
};

} // namespace

TEST_F(OptionsPanelTest, EveryChangeIsStoredAtOnce)
{
    // A check box stores "1" when checked and "0" when cleared, so two clicks on Check5 leave "0".
    QTest::mouseClick(panel.Check1, Qt::LeftButton);
    EXPECT_EQ(settings::read(Key::LoopVideos), QStringLiteral("1"));
    panel.Check3->click();
    EXPECT_EQ(settings::read(Key::RandomStart), QStringLiteral("1"));
    panel.Check5->click();
    panel.Check5->click();
    EXPECT_EQ(settings::read(Key::MuteAudio), QStringLiteral("0"));

    // Clicking one radio button writes both keys of its pair: the clicked one as "True" and its
    // partner as "False".
    panel.Option2->click();
    EXPECT_EQ(settings::read(Key::PlayAllVideos), QStringLiteral("False"));
    EXPECT_EQ(settings::read(Key::PlayOnlyCount), QStringLiteral("True"));
    panel.Option1->click();
    EXPECT_EQ(settings::read(Key::PlayAllVideos), QStringLiteral("True"));
    EXPECT_EQ(settings::read(Key::PlayOnlyCount), QStringLiteral("False"));
    panel.Option4->click();
    EXPECT_EQ(settings::read(Key::PlayRandomly), QStringLiteral("False"));
    EXPECT_EQ(settings::read(Key::PlayInOrder), QStringLiteral("True"));

    // Text is stored as typed, at every keystroke, unvalidated; an empty field stores "".
    panel.Text1->clear();
    EXPECT_EQ(settings::read(Key::PlayerHeight), QString());
    QTest::keyClicks(panel.Text1, QStringLiteral("5a"));
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("5a"));
    panel.Text5->setText(QStringLiteral("0"));
    EXPECT_EQ(settings::read(Key::PlayLengthSeconds), QStringLiteral("0"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << "no validation while typing";
}

TEST_F(OptionsPanelTest, DependentFieldsFollowTheirCondition)
{
    // The dependent fields start disabled. Text3 follows Check2, Text4 follows Option2 and Text5
    // follows Check4.
    EXPECT_FALSE(panel.Text3->isEnabled());
    EXPECT_FALSE(panel.Text4->isEnabled());
    EXPECT_FALSE(panel.Text5->isEnabled());

    panel.Check2->click();
    EXPECT_TRUE(panel.Text3->isEnabled());
    panel.Text3->setText(QStringLiteral("7"));
    panel.Check2->click();
    EXPECT_FALSE(panel.Text3->isEnabled());
    EXPECT_EQ(panel.Text3->text(), QStringLiteral("7")) << "disabling keeps the text";

    panel.Option2->click();
    EXPECT_TRUE(panel.Text4->isEnabled());
    panel.Option1->click();
    EXPECT_FALSE(panel.Text4->isEnabled());

    panel.Check4->click();
    EXPECT_TRUE(panel.Text5->isEnabled());
    panel.Check4->click();
    EXPECT_FALSE(panel.Text5->isEnabled());

    // Nothing else depends on anything.
    panel.Check3->click();
    panel.Option4->click();
    EXPECT_FALSE(panel.Text3->isEnabled());
    EXPECT_FALSE(panel.Text4->isEnabled());
    EXPECT_FALSE(panel.Text5->isEnabled());
}

TEST_F(OptionsPanelTest, RestoringFollowsDependentFieldsAndWritesNothing)
{
    // The store gets a mix of forms: digits for check boxes, words and digits for radio buttons,
    // and a text value that would fail validation. PlayerHeight is left unstored so that its
    // default can be tested.
    settings::save(Key::HideChrome, QStringLiteral("1"));
    settings::save(Key::LimitPlayLength, QStringLiteral("1"));
    settings::save(Key::PlayAllVideos, QStringLiteral("False"));
    settings::save(Key::PlayOnlyCount, QStringLiteral("True"));
    settings::save(Key::PlayRandomly, QStringLiteral("0")); // numbers read as Booleans too
    settings::save(Key::PlayInOrder, QStringLiteral("1"));
    settings::save(Key::SimultaneousCount, QStringLiteral("2"));
    settings::save(Key::PlayLengthSeconds, QStringLiteral("  x"));
    // The file is snapshotted before restoring, to prove that restoring writes nothing.
    const QByteArray before = fileBytes();

    for (QCheckBox *box : {panel.Check1, panel.Check2, panel.Check3, panel.Check4, panel.Check5})
        panel.restore(box);
    for (QRadioButton *choice : {panel.Option1, panel.Option2, panel.Option3, panel.Option4})
        panel.restore(choice);
    // Text4 is enabled from Option2 by this explicit call, placed between restoring the choices
    // and restoring the text fields.
    panel.applyPlayAtTimeRule();
    for (QLineEdit *edit : {panel.Text1, panel.Text2, panel.Text3, panel.Text4, panel.Text5})
        panel.restore(edit);

    EXPECT_TRUE(panel.hideChrome());
    EXPECT_TRUE(panel.Text3->isEnabled());
    EXPECT_TRUE(panel.limitPlayLength());
    EXPECT_TRUE(panel.Text5->isEnabled());
    EXPECT_TRUE(panel.playOnlyCount());
    EXPECT_FALSE(panel.playAllVideos());
    EXPECT_TRUE(panel.Text4->isEnabled());
    EXPECT_TRUE(panel.playInOrder());
    EXPECT_FALSE(panel.playRandomly());
    EXPECT_EQ(panel.simultaneousCount(), QStringLiteral("2"));
    EXPECT_EQ(panel.playLengthSeconds(), QStringLiteral("  x")) << "shown as stored, not validated";
    // No key was stored for this field, so it shows the default.
    EXPECT_EQ(panel.playerHeight(), QStringLiteral("5865"));
    EXPECT_EQ(fileBytes(), before) << "restoring rewrites nothing, not even the missing keys";
}

TEST_F(OptionsPanelTest, StoredValueThatDoesNotConvertLeavesTheControlAsItWas)
{
    // "yes" and "maybe" do not convert, and "7" is not a value a check box takes. Each restore
    // throws Failure and leaves the control as it was, so playRandomly keeps its default on and
    // Text3 stays disabled.
    settings::save(Key::LoopVideos, QStringLiteral("yes"));
    settings::save(Key::PlayRandomly, QStringLiteral("maybe"));
    settings::save(Key::HideChrome, QStringLiteral("7"));
    EXPECT_THROW(panel.restore(panel.Check1), Failure);
    EXPECT_THROW(panel.restore(panel.Option3), Failure);
    EXPECT_THROW(panel.restore(panel.Check2), Failure);
    EXPECT_FALSE(panel.loopVideos());
    EXPECT_TRUE(panel.playRandomly());
    EXPECT_FALSE(panel.hideChrome());
    EXPECT_FALSE(panel.Text3->isEnabled());
}

TEST_F(OptionsPanelTest, StoredFalseForBothButtonsOfAPairClearsBoth)
{
    settings::save(Key::PlayAllVideos, QStringLiteral("False"));
    settings::save(Key::PlayOnlyCount, QStringLiteral("False"));
    // Restoring each button on its own can leave a pair with neither button checked.
    panel.restore(panel.Option1);
    panel.restore(panel.Option2);
    EXPECT_FALSE(panel.playAllVideos());
    EXPECT_FALSE(panel.playOnlyCount());
    // Clicking Option2 and then Option1 checks Option1 and clears Option2, so the pair is
    // exclusive again.
    panel.Option2->click(); // and the pair still works as a pair afterwards
    panel.Option1->click();
    EXPECT_TRUE(panel.playAllVideos());
    EXPECT_FALSE(panel.playOnlyCount());
}

TEST_F(OptionsPanelTest, TypingWhileSettingsCannotBeSavedTellsTheUserOnce)
{
    // A plain file at the path of the settings folder makes every write fail.
    QFile blocker(home.path() + QStringLiteral("/Kestrelix")); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shownPanel();
    panel.Text1->setFocus(Qt::OtherFocusReason);
    panel.Text1->selectAll();
    // Four keystrokes and a check box click each attempt a write, yet only one box may appear.
    QTest::keyClicks(panel.Text1, QStringLiteral("1234"));
    panel.Check1->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Your settings cannot be saved.")));
    EXPECT_EQ(panel.playerHeight(), QStringLiteral("1234"));
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("1234")) << "the run still sees what was typed";
    QTest::qWait(50);
    EXPECT_EQ(boxes.shown.size(), 1) << "and no validation either: the focus never left the field";
}

TEST_F(OptionsPanelTest, HelpButtonExplainsPlayOnly)
{
    // The help box shows the program title and no icon.
    QTest::mouseClick(panel.PushButton6, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::None);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("If you select 'Play only x  videos at a time' and use 4 in the textbox and load 8 videos "
                             "into software: play video files 1, 2, 3, 4 and when one of the videos ends, play file 5, "
                             "when another video ends play file 6, etc."));
}

TEST_F(OptionsPanelTest, FocusSelectsTheWholeTextExceptInText5)
{
    shownPanel();
    // Check2, Option2 and Check4 enable Text3, Text4 and Text5 so that they can take focus.
    panel.Check2->click();
    panel.Option2->click();
    panel.Check4->click();
    panel.Text5->setText(QStringLiteral("30"));
    // Focus is parked on Check1 before each click, so each click enters its field afresh. The
    // click lands near the right end, away from where the full selection puts the cursor.
    panel.Check1->setFocus(Qt::OtherFocusReason);
    for (QLineEdit *edit : {panel.Text1, panel.Text2, panel.Text3, panel.Text4}) {
        edit->setCursorPosition(1);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->selectedText() == edit->text(); }));
        // Selecting the whole text leaves the cursor at the start.
        EXPECT_EQ(edit->cursorPosition(), 0) << qPrintable(edit->objectName());
        panel.Check1->setFocus(Qt::OtherFocusReason);
    }
    panel.Text5->setFocus(Qt::TabFocusReason); // which would normally select the whole text
    ASSERT_TRUE(panel.Text5->hasFocus());
    QTest::qWait(20);
    EXPECT_FALSE(panel.Text5->hasSelectedText());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(OptionsPanelTest, LeavingAFieldWarnsOnceAndPutsTheFocusBack)
{
    shownPanel();
    panel.Text1->setFocus(Qt::OtherFocusReason);
    // Text1 has the focus and gets 500, while Text2 gets 40 without ever having the focus.
    panel.Text1->setText(QStringLiteral("500"));
    panel.Text2->setText(QStringLiteral("40")); // also wrong, but never left by the user
    QTest::keyClick(panel.Text1, Qt::Key_Tab);

    // The warning comes after the Tab, through the event loop. The focus then goes back to Text1,
    // with its text and stored value unchanged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 1; }));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Must be 570 or higher."));
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.Text1->hasFocus(); }));
    EXPECT_EQ(panel.Text1->text(), QStringLiteral("500"));
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("500"));
    QTest::qWait(50); // a second box, if one were coming, would have been posted by now
    EXPECT_EQ(boxes.shown.size(), 1) << "the focus going back must not validate Text2";

    // Now the user really leaves Text2 with its 40.
    panel.Text1->setText(QStringLiteral("600"));
    // With Text1 now valid, Tab moves on to Text2. Leaving Text2 then warns about its 40 and
    // brings the focus back to it.
    QTest::keyClick(panel.Text1, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.Text2->hasFocus(); }));
    QTest::keyClick(panel.Text2, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 2; }));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Must be 50 or higher."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.Text2->hasFocus(); }));
}

TEST_F(OptionsPanelTest, TheRealMessageBoxTakingTheFocusDoesNotValidateAgain)
{
    // This switches the seam to real boxes. The timer below polls every 20 ms for a modal box,
    // records its text and accepts it.
    setMessageBoxes(&qtMessageBoxes()); // the real QMessageBox, closed by the "user" below
    shownPanel();
    int closed = 0;
    QString seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = box->text();
            ++closed;
            box->accept();
        }
    });
    closer.start(20);

    panel.Check2->click();
    panel.Text3->setFocus(Qt::OtherFocusReason);
    panel.Text3->setText(QStringLiteral("0"));
    QTest::keyClick(panel.Text3, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed == 1; }));
    EXPECT_EQ(seen, QStringLiteral("Must be 1 second or higher."));
    // Once the box closes, Text3 is again the focus widget inside the panel.
    EXPECT_EQ(panel.focusWidget(), panel.Text3);
    // The window manager gives the window back its activation; that is no reason to validate.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    EXPECT_TRUE(panel.Text3->hasFocus());
    // A long wait gives any second warning time to appear, and the count must stay at one.
    QTest::qWait(300);
    EXPECT_EQ(closed, 1);
    // The fake is put back as the seam before the fixture is destroyed.
    setMessageBoxes(&boxes);
}

TEST_F(OptionsPanelTest, FitAsksForSizesAndFillsBothAsTyped)
{
    QSignalSpy asked(&panel, &OptionsPanel::fitRequested);
    // Before anything is typed, the tips show the defaults in pixels.
    EXPECT_EQ(panel.Text1->toolTip(), QStringLiteral("391 pixels high"));
    EXPECT_EQ(panel.Text2->toolTip(), QStringLiteral("447 pixels wide"));
    // The fit button only emits fitRequested; the sizes come back through fillSize.
    QTest::mouseClick(panel.fitButton, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);

    // fillSize takes the height first, then the width. It stores both as text and updates the
    // tips: 7875 / 15 = 525 and 12240 / 15 = 816.
    panel.fillSize(7875, 12240);
    EXPECT_EQ(panel.playerHeight(), QStringLiteral("7875"));
    EXPECT_EQ(panel.playerWidth(), QStringLiteral("12240"));
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("7875"));
    EXPECT_EQ(settings::read(Key::PlayerWidth), QStringLiteral("12240"));
    EXPECT_EQ(panel.Text1->toolTip(), QStringLiteral("525 pixels high"));
    EXPECT_EQ(panel.Text2->toolTip(), QStringLiteral("816 pixels wide"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Validated as typed values are: a size below the minimum says so.
    panel.fillSize(300, 40);
    // 300 is below 570 and 40 is below 50, so both warnings appear, Text1's first.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Must be 570 or higher."), QStringLiteral("Must be 50 or higher.")}));

    // The tips follow typing, and say nothing for text that is not a size.
    panel.Text2->setText(QStringLiteral("abc"));
    EXPECT_TRUE(panel.Text2->toolTip().isEmpty());
}
