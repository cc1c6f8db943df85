#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidget;

namespace tessa {

// The example videos shipped in the program folder's "Samples" folder. Their list is taken
// once, at the first start, and kept scrambled under "Snapshot"; later changes to the folder
// are not offered.

QString samplesFolder(); // programFolder() + "/Samples"

// The full paths of the sample files named `names`, joined with "|".
QString sampleListText(const QString &programFolder, const QStringList &names);

// Start-up: lists the sample folder (every file that can be opened) and stores the scrambled
// list under "Snapshot". An empty folder stores the empty text, so it is taken again at the
// next start. Failures (an over-long list) reach the caller's trap.
void SaveSampleList();

// The parts of an unscrambled sample list that exist and are not listed yet (exact,
// case-sensitive comparison), in order, each once.
QStringList sampleEntriesToAdd(const QString &sampleList, const QStringList &listed,
                               const std::function<bool(const QString &)> &fileExists);

QString openSamplesQuestion();

// "Load Sample/Example Videos" without its rebuild: appends the recorded samples that exist
// and are not yet in `list`, asks whether to open the sample folder, and opens it on Yes.
// Failures reach the caller's trap.
void LoadSampleVideos(QTreeWidget &list);

} // namespace tessa
