#pragma once

#include <QImage>
#include <QString>

namespace tessa {

// Where snapshots go: the user's pictures folder, then "Tessaview".
QString snapshotFolder();

// "<video name> <h-mm-ss.mmm> w<N>.png": the video's file name without its extension, the
// position in the video and the window's number; `copy` 2, 3, ... adds "-2", "-3", ...
QString snapshotFileName(const QString &videoPath, double positionSeconds, int windowNumber, int copy = 1);

struct SavedSnapshot
{
    QString path;  // where it went; empty when it did not
    QString error; // why not, for the window's feedback
};

// Saves the picture as PNG in `folder` (made when missing) under the first of its names that
// is free; an existing file is never replaced, not even one that appears meanwhile.
SavedSnapshot saveSnapshot(const QImage &picture, const QString &folder, const QString &videoPath,
                           double positionSeconds, int windowNumber);

} // namespace tessa
