#pragma once

// The benchmarks that go through the real main window set it up alike: `count` windows at a
// time of the same clip, in order, muted, each played whole from its start.

#include "form1.h"
#include "optionspanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QTreeWidget>

namespace tessa::bench {

// Restores and shows `form` and chooses the shared options; each benchmark adds its own
// before it fills the list.
inline void loadMainWindow(Form1 &form, int count)
{
    form.Form_Load();
    form.show();
    form.options->Option2->click();
    form.options->Text4->setText(QString::number(count));
    form.options->Option4->click();
    form.options->Check2->setChecked(false);
    form.options->Check3->setChecked(false);
    form.options->Check4->setChecked(false);
    form.options->Check5->setChecked(true);
}

// Puts `clip` into the file list `count` times and waits for the play list. False when it was
// not built.
inline bool fillPlayList(Form1 &form, const QString &clip, int count)
{
    for (int i = 0; i < count; ++i)
        form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip}));
    form.CorrelateListviewsWrapper();
    return QTest::qWaitFor([&] { return form.playList().count() == count && !form.isBusy(); }, 30000);
}

} // namespace tessa::bench
