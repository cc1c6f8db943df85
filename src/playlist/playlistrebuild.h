#pragma once

#include "playlistsource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessa {

class BackgroundScan;

// Owns the PlayList and rebuilds it off the UI thread (CorrelateListviewsWrapper's work).
//
// - request() starts a rebuild from the given list texts; the scan runs on a worker thread.
// - The new list replaces the old one in one step on the UI thread, so readers (count(),
//   item(), items()) always see the last complete list, never a half-built one.
// - A request while a rebuild runs is not interleaved with it: the latest texts are kept and
//   built once more when the running one has ended (repeats coalesce).
// - started() and idle() come in pairs: started() when work begins after a quiet spell, idle()
//   when nothing runs or waits any more. finished(count) follows every completed rebuild, after
//   the error reports that its scan collected have been shown (on the UI thread, in order).
// - progress() is emitted at most every 100 ms while a scan runs.
// - Destroying the rebuilder cancels a running scan and waits for it briefly.
class PlayListRebuilder : public QObject, public PlayListSource
{
    Q_OBJECT

public:
    explicit PlayListRebuilder(QObject *parent = nullptr);
    ~PlayListRebuilder() override; // cancels a running scan and waits for it briefly

    void request(const QStringList &fileList, const QStringList &folderList);
    bool isRunning() const; // a rebuild runs or waits

    int count() const override;
    QString item(int index) const override; // 1-based
    QStringList items() const;

signals:
    void started();
    void progress(int foldersScanned, int videosFound);
    void finished(int count);
    void idle();

private:
    struct Texts
    {
        QStringList files;
        QStringList folders;
    };
    void startNext();
    void scanEnded();

    QStringList m_items;
    std::optional<Texts> m_pending;
    QPointer<BackgroundScan> m_scan;
};

} // namespace tessa
