/*
 * Records the sample videos of the program folder as one scrambled, "|"-joined text in the
 * settings, and later adds those still on disk to a tree list. SaveSampleList lists the folder,
 * joins the full paths with sampleListText and stores the scrambled text. LoadSampleVideos reads
 * that text back, unscrambles it, lets sampleEntriesToAdd pick the existing paths not yet in
 * column 0 of the list, adds them in one batch and then asks whether to open the folder.
 */
#include "samples.h"

#include "addfolder.h"
#include "fileexists.h"
#include "messageboxes.h"
#include "pathtext.h"
#include "programinfo.h"
#include "scrambler.h"
#include "settingsstore.h"
#include "shell.h"

#include <QTreeWidget>

namespace tessa {

namespace {

constexpr QChar kSeparator = QLatin1Char('|');

} // namespace

QString samplesFolder()
{
    return programFolder() + QStringLiteral("/Samples");
}

// The trailing separator is chopped: folder "/p" with names {"a","b"} gives
// "/p/Samples/a|/p/Samples/b", and no names give the empty text.
QString sampleListText(const QString &folder, const QStringList &names)
{
    QString text;
    for (const QString &name : names)
        text += folder + QStringLiteral("/Samples/") + name + kSeparator;
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

void SaveSampleList()
{
    const QStringList names = ListFilesByPattern(samplesFolder(), QStringLiteral("*.*"));
    settings::save(settings::Key::SampleList, ScrambleText(sampleListText(programFolder(), names), kSampleListKey));
}

QStringList sampleEntriesToAdd(const QString &sampleList, const QStringList &listed,
                               const std::function<bool(const QString &)> &fileExists)
{
    // Each added part also joins `seen`, so a path that appears twice in the sample list is added
    // only once, and only if fileExists accepts it.
    QStringList seen = listed;
    QStringList added;
    for (const QString &part : sampleList.split(kSeparator)) {
        if (fileExists(part) && !ListContainsText(seen, part)) {
            seen.append(part);
            added.append(part);
        }
    }
    return added;
}

QString openSamplesQuestion()
{
    return QStringLiteral("Would you like this software to open the folder where these sample files are stored (so "
                          "that you can view them before working with them)?");
}

void LoadSampleVideos(QTreeWidget &list)
{
    const QString stored = settings::read(settings::Key::SampleList, QStringLiteral("False"));
    const QString sampleList = UnscrambleText(stored, kSampleListKey);

    QStringList listed;
    listed.reserve(list.topLevelItemCount());
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        listed.append(list.topLevelItem(i)->text(0));
    QList<QTreeWidgetItem *> items;
    for (const QString &path : sampleEntriesToAdd(sampleList, listed, FileExists))
        items.append(new QTreeWidgetItem(QStringList{path}));
    list.addTopLevelItems(items);

    if (messageBoxes().askYesNo(AppTitle(), openSamplesQuestion()))
        shell().openFolder(samplesFolder() + QLatin1Char('/'));
}

} // namespace tessa
