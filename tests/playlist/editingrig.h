/*
 * Shared scaffolding for the playlist list-editing tests: gtest printers for Qt strings, a builder
 * for temporary folder trees, helpers that read and fill a QTreeWidget, an event-loop wait, and
 * the EditingRig fixture. EditingRig puts two QTreeWidgets in a window and hands them, with
 * callbacks, to a ListEditor through a ListEditorHost. The callbacks only record what the editor
 * asks for: busy depth, rebuild and progress counts, and the file list's texts at each rebuild.
 * Settings are reset under a per-test temporary config home in both SetUp and TearDown.
 */
#pragma once

#include "fakedialogs.h"
#include "fakemessageboxes.h"
#include "listeditor.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>

// gtest uses this overload to show a QString in failure messages, as quoted UTF-8 text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// Prints a list as { "a" "b" }; an empty list comes out as "{ }".
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (const QString &text : texts)
        *out << ' ' << '"' << text.toStdString() << '"';
    *out << " }";
}

namespace tessa::testing {

// A folder tree in a temporary folder; paths relative to its root.
class Tree
{
public:
    // Creation failure is only a non-fatal expectation, so the test carries on.
    Tree() { EXPECT_TRUE(m_dir.isValid()); }
    QString root() const { return m_dir.path(); }
    // Joins with a single '/', so path("F") gives root/F.
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    void folder(const QString &relative) const { QDir().mkpath(path(relative)); }
    // Creates an empty file, making missing parent folders first, then sets its permission bits
    // with chmod.
    void file(const QString &relative, mode_t mode = 0644) const
    {
        const QString full = path(relative);
        // mkpath on the parent, so "V/sub/c.txt" also creates V and V/sub.
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.close();
        ::chmod(QFile::encodeName(full).constData(), mode);
    }
    void files(const QStringList &relatives) const
    {
        for (const QString &relative : relatives)
            file(relative);
    }
    // Paths with the root cut off, for readable comparisons.
    QStringList relative(const QStringList &paths) const
    {
        // Only paths under root plus '/' are shortened, for example root/F/a.avi becomes F/a.avi;
        // anything else, the root itself included, passes through unchanged.
        QStringList result;
        for (const QString &p : paths)
            result.append(p.startsWith(root() + QLatin1Char('/')) ? p.mid(root().size() + 1) : p);
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// Column 0 of each top-level entry, in list order; child items are not visited.
inline QStringList textsOf(const QTreeWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.append(list.topLevelItem(i)->text(0));
    return texts;
}

// clear() deletes the old items; the list takes ownership of each new one.
inline void fill(QTreeWidget &list, const QStringList &texts)
{
    list.clear();
    for (const QString &text : texts)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

// Waits, running the event loop, until `done` holds or the time is up.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    // Polls about every 5 ms while QTest::qWait runs the event loop, so queued signals and timers
    // are delivered between checks; true at once if done() already holds.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// A stand-in main window: the two lists, a counted busy state, a rebuild that only counts, and
// every dialog, box and the shell faked. Settings live in a temporary folder.
class EditingRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The config home is redirected before the settings store is reset, so each test starts
        // from a fresh store under its own folder.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings::resetForTesting();

        auto *layout = new QVBoxLayout(&window);
        fileList = new QTreeWidget;
        folderList = new QTreeWidget;
        // Both lists get the same single-column header and no expand decorations; addWidget
        // reparents them to `window`.
        for (QTreeWidget *list : {fileList, folderList}) {
            list->setHeaderLabels({QStringLiteral(" Video File(s)")});
            list->setRootIsDecorated(false);
            layout->addWidget(list);
        }
        window.resize(600, 400);

        ListEditorHost host;
        host.window = &window;
        host.fileList = fileList;
        host.folderList = folderList;
        host.lastFolderPath = &lastFolderPath;
        // Busy is a counted depth, seen as busy while above zero, so nested periods last until the
        // outermost ends; tests may also set `busy` directly.
        host.isBusy = [this] { return busy > 0; };
        host.beginBusy = [this] { ++busy; };
        host.endBusy = [this] { --busy; };
        // Snapshots the file list's order at the moment of each rebuild.
        host.rebuild = [this] {
            ++rebuilds;
            filesAtRebuild = textsOf(*fileList);
        };
        // Progress values are ignored; only the number of reports is kept.
        host.scanProgress = [this](int, int) { ++progressReports; };
        editor = std::make_unique<ListEditor>(host);
    }

    void TearDown() override
    {
        // The editor goes first, while the window, lists and counters its callbacks use still
        // exist.
        editor.reset();
        settings::resetForTesting();
    }

    // Waits until every walk started by the editor has been applied.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !editor->isWorking(); })); }

    QStringList files() const { return textsOf(*fileList); }
    QStringList folders() const { return textsOf(*folderList); }
    // Only boxes with the Warning icon, in the order shown.
    QStringList reports() const
    {
        QStringList texts;
        for (const FakeMessageBoxes::Shown &box : boxes.shown) {
            if (box.icon == MessageBoxes::Icon::Warning)
                texts.append(box.text);
        }
        return texts;
    }

    // Tests queue answers on these before acting and inspect what was asked afterwards.
    QTemporaryDir home;
    FakeMessageBoxes boxes;
    FakeFileOpenDialog fileDialog;
    FakeFolderPicker picker;
    FakeTextPrompt prompt;
    FakeShell shell;

    QWidget window;
    QTreeWidget *fileList = nullptr;
    QTreeWidget *folderList = nullptr;
    QString lastFolderPath;
    int busy = 0;
    int rebuilds = 0;
    int progressReports = 0;
    QStringList filesAtRebuild;
    std::unique_ptr<ListEditor> editor;
};

} // namespace tessa::testing
