#include "playlistrebuild.h"

#include "backgroundscan.h"
#include "playlistbuild.h"

namespace tessa {

PlayListRebuilder::PlayListRebuilder(QObject *parent) : QObject(parent) {}

// The running scan is a child: QObject deletes it, which cancels the scan and waits for it
// briefly, and its completion never runs.
PlayListRebuilder::~PlayListRebuilder() = default;

void PlayListRebuilder::request(const QStringList &fileList, const QStringList &folderList)
{
    m_pending = Texts{fileList, folderList};
    if (m_scan)
        return; // built when the running one ends
    emit started();
    startNext();
}

bool PlayListRebuilder::isRunning() const
{
    return m_scan || m_pending;
}

int PlayListRebuilder::count() const
{
    return static_cast<int>(m_items.size());
}

QString PlayListRebuilder::item(int index) const
{
    return m_items.at(index - 1);
}

QStringList PlayListRebuilder::items() const
{
    return m_items;
}

void PlayListRebuilder::startNext()
{
    Texts texts = std::move(*m_pending);
    m_pending.reset();
    m_scan = runInBackground(
        this,
        [texts = std::move(texts)](ScanControl &control) {
            return buildPlayList(texts.files, texts.folders, control);
        },
        [this](QStringList built) {
            m_items.swap(built);
            // The old list goes with `built`, on this thread; it is only freed, never read.
            emit finished(count());
        });
    connect(m_scan, &BackgroundScan::progress, this, &PlayListRebuilder::progress);
    connect(m_scan, &BackgroundScan::finished, this, &PlayListRebuilder::scanEnded);
}

void PlayListRebuilder::scanEnded()
{
    m_scan = nullptr;
    if (m_pending) {
        startNext();
        return;
    }
    emit idle();
}

} // namespace tessa
