#include "playlistbuild.h"

#include "addfolder.h"
#include "errorlocations.h"
#include "fileattributes.h"
#include "folderwalk.h"
#include "pathtext.h"

#include <vector>

namespace tessa {

namespace {

// Sorts the files of each folder by extension while the scan reads the folder, so that one
// directory read serves all seven "*.<extension>" listings. Names that begin with "~" are
// left out here already: the rebuild would skip them anyway, so they need no open test.
class ExtensionSelector final : public FileSelector
{
public:
    explicit ExtensionSelector(const QStringList &extensions)
    {
        for (const QString &extension : extensions)
            m_suffixes.push_back('.' + extension.trimmed().toUtf8().toLower());
    }

    int groupOf(QByteArrayView name) const override
    {
        if (name.startsWith('~'))
            return -1;
        const qsizetype dot = name.lastIndexOf('.');
        if (dot < 0)
            return -1;
        const QByteArrayView suffix = name.sliced(dot);
        for (size_t group = 0; group < m_suffixes.size(); ++group) {
            const QByteArray &wanted = m_suffixes[group];
            if (wanted.size() > 1 && suffix.size() == wanted.size() && equalsLowered(suffix, wanted))
                return static_cast<int>(group);
        }
        return -1;
    }

    int groupCount() const override { return static_cast<int>(m_suffixes.size()); }

private:
    // `lowered` is lower-case ASCII already. Non-ASCII bytes never match an ASCII extension.
    static bool equalsLowered(QByteArrayView text, const QByteArray &lowered)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c += 32;
            if (c != lowered[i])
                return false;
        }
        return true;
    }

    std::vector<QByteArray> m_suffixes;
};

} // namespace

QStringList buildPlayList(const QStringList &fileList, const QStringList &folderList, ScanControl &control)
{
    // Steps 100 and 150 (the busy pointer) belong to the UI thread, which shows the pointer
    // for as long as a rebuild runs or waits.
    ScanTrap trap(location::playListRebuild, control);
    QStringList playList;
    trap.step(102, [&] { playList.clear(); });

    if (trap.test(104, [&] { return !fileList.isEmpty(); })) {
        trap.step(106, [&] { playList.reserve(fileList.size()); });
        for (const QString &text : fileList)
            trap.step(108, [&] { playList.append(text); });
        trap.step(110, [] {});
    }

    if (!trap.test(112, [&] { return !folderList.isEmpty(); }))
        return playList;
    QStringList extensions;
    trap.step(114, [&] { extensions = QString::fromLatin1(SupportedExtensions).split(QLatin1Char(';')); });
    const ExtensionSelector selector(extensions);

    for (const QString &listed : folderList) {
        trap.step(116, [] {});
        if (control.cancelled())
            break;
        QString folder;
        trap.step(118, [&] { folder = listed; });
        if (!trap.test(120, [&] { return !folder.isEmpty() && IsFolder(folder); }))
            continue;
        QStringList collection;
        trap.step(122, [&] { collection = {folder + QLatin1Char('/')}; });
        std::vector<WalkedFolder> walked;
        trap.step(124, [&] { walked = walkFolders(collection, true, control, &selector); });

        size_t expected = 0;
        for (const WalkedFolder &folder : walked)
            expected += folder.files.size();
        playList.reserve(playList.size() + static_cast<qsizetype>(expected));

        QByteArray path;
        for (WalkedFolder &found : walked) {
            trap.step(126, [] {});
            QString withoutLast;
            trap.step(128, [&] { withoutLast = found.entry.chopped(1); });
            // A file name holds no separator, so collapsing the folder part once per folder
            // gives the same paths as collapsing each joined path.
            const QByteArray prefix = NormalizePath(withoutLast + QLatin1Char('/')).toUtf8();
            for (int group = 0; group < extensions.size(); ++group) {
                trap.step(130, [] {});
                if (!trap.test(132, [&] { return !extensions.at(group).trimmed().isEmpty(); }))
                    continue;
                // The listing of "*.<extension>", served from the scan's read of the folder.
                if (found.listError) {
                    trap.report(134, errnoDescription(found.listError));
                    continue;
                }
                for (const ListedFile &file : found.files) {
                    if (file.group != group)
                        continue;
                    trap.step(136, [] {});
                    if (trap.test(138, [&] { return file.name.startsWith('~'); }))
                        continue;
                    trap.step(140, [&] {
                        path.truncate(0); // keeps the buffer's room
                        path.append(prefix);
                        path.append(file.name);
                    });
                    trap.step(142, [&] {
                        if (file.attributes34)
                            return;
                        // Made from one buffer, so each path takes one block of its own size.
                        playList.append(QString::fromUtf8(path));
                    });
                }
                trap.step(144, [] {});
            }
            trap.step(146, [] {});
            found.files = {};
        }
        trap.step(148, [] {});
    }
    return playList;
}

} // namespace tessa
