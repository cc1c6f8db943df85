/*
 * Builds the torture tree by running scripts/torture-tree into a fresh temporary folder and
 * reading the MANIFEST it writes, then removes it all by raw names. The constructor stops at the
 * first failing step, so m_valid stays false and m_error says why; m_hasDevices is set only when
 * the manifest does not record skipping devices.
 */
#include "torturetree.h"

#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessa::testing {

namespace {

// Removes everything below `path` by its raw names (Qt's own removal cannot name files whose
// names are not valid UTF-8), whatever their rights.
int removeEntry(const char *entry, const struct stat *, int type, struct FTW *)
{
    // FTW_DEPTH makes nftw report each folder after its contents, as FTW_DP, so rmdir meets it
    // empty; failures are ignored and returning 0 keeps the walk going.
    if (type == FTW_DP)
        ::rmdir(entry);
    else
        ::unlink(entry);
    return 0;
}

// FTW_PHYS removes symbolic links themselves instead of following them into loops or outside the
// tree.
void removeAll(const QString &path)
{
    ::nftw(QFile::encodeName(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

void openForEveryone(const QString &path)
{
    QString folder = QDir(path).absolutePath();
    while (!folder.isEmpty() && folder != QStringLiteral("/")) {
        struct stat st;
        const QByteArray native = QFile::encodeName(folder);
        // Only folders owned by the current user are changed, and 0755 is added to their bits:
        // 0700 becomes 0755.
        if (::stat(native.constData(), &st) == 0 && st.st_uid == ::getuid())
            ::chmod(native.constData(), (st.st_mode & 07777) | 0755);
        folder = QFileInfo(folder).absolutePath();
    }
}

TortureTree::TortureTree() : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    openForEveryone(m_dir->path());
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(TESSA_SOURCE_DIR "/scripts/torture-tree"),
                 {m_dir->path(), QStringLiteral(TESSA_TEST_DATA_DIR "/clips")});
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        m_error = QStringLiteral("scripts/torture-tree failed: ") + QString::fromLocal8Bit(script.readAll());
        return;
    }
    QFile manifest(root() + QStringLiteral("/MANIFEST"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no MANIFEST");
        return;
    }
    m_hasDevices = !manifest.readAll().contains("skipped\tdevice");
    m_valid = true;
}

TortureTree::~TortureTree()
{
    if (m_dir && m_dir->isValid())
        removeAll(m_dir->path());
}

QString TortureTree::root() const
{
    return m_dir->path();
}

} // namespace tessa::testing
