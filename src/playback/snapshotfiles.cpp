/*
 * Names snapshot files and writes them as PNG. snapshotFileName builds each name from the video's
 * file name without its extension, the position that positionText formats, and the window number.
 * saveSnapshot first makes the folder. It then tries copy 1, 2, ... of that name until one can be
 * created new, and writes the picture into it. It returns either the path or an error text, and
 * removes a partly written file before reporting the error.
 */
#include "snapshotfiles.h"

#include "playbackcontext.h"

#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace tessa {

namespace {

// Enough for any number of snapshots of one picture taken within the same millisecond.
constexpr int kMaxCopies = 10000;

// Cuts at the last dot only when that dot is not the first character: "clip.final.mp4" gives
// "clip.final", while ".mp4" and "clip" stay as they are.
QString videoName(const QString &videoPath)
{
    const QString name = FileNameFromPath(videoPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString positionText(double seconds)
{
    // Negative, NaN and infinite positions print as zero. Example: 3723.4567 s rounds to 3723457
    // ms, which gives hours 1, minutes 62 % 60 = 2, seconds 3723 % 60 = 3 and 457 ms, so
    // "1-02-03.457".
    const qint64 ms = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 1000) : 0;
    return QStringLiteral("%1-%2-%3.%4")
        .arg(ms / 3600000)
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

QString snapshotFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Tessaview");
}

QString snapshotFileName(const QString &videoPath, double positionSeconds, int windowNumber, int copy)
{
    QString name = QStringLiteral("%1 %2 w%3").arg(videoName(videoPath), positionText(positionSeconds)).arg(windowNumber);
    // Copy 1 has no suffix; copy 3 of "clip 1-02-03.457 w2" becomes "clip 1-02-03.457 w2-3.png".
    if (copy > 1)
        name += QStringLiteral("-%1").arg(copy);
    return name + QStringLiteral(".png");
}

SavedSnapshot saveSnapshot(const QImage &picture, const QString &folder, const QString &videoPath,
                           double positionSeconds, int windowNumber)
{
    if (picture.isNull())
        return {{}, QStringLiteral("no picture yet")};
    std::error_code error;
    // A folder that already exists is no error; a failure fills `error` instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        return {{}, QStringLiteral("cannot make %1: %2").arg(folder, QString::fromStdString(error.message()))};

    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const QString path = folder + QLatin1Char('/') + snapshotFileName(videoPath, positionSeconds, windowNumber, copy);
        QFile file(path);
        // NewOnly claims the name in one step: a file that appears between a look and a write
        // is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // If the open failed because the name is taken, the loop moves on to the next copy;
            // any other failure ends the search.
            if (QFile::exists(path))
                continue;
            return {{}, QStringLiteral("cannot write in %1: %2").arg(folder, file.errorString())};
        }
        QImageWriter writer(&file, "png");
        const bool written = writer.write(picture) && file.flush();
        if (!written) {
            const QString why = writer.error() == QImageWriter::DeviceError ? file.errorString() : writer.errorString();
            // The claimed file is removed so that no partial PNG keeps the name.
            file.remove();
            return {{}, QStringLiteral("cannot write %1: %2").arg(path, why)};
        }
        // Closing can still report a device error, so that error is checked before success is
        // returned.
        file.close();
        if (file.error() != QFileDevice::NoError) {
            const QString why = file.errorString();
            file.remove();
            return {{}, QStringLiteral("cannot write %1: %2").arg(path, why)};
        }
        return {path, {}};
    }
    return {{}, QStringLiteral("too many snapshots of this picture")};
}

} // namespace tessa
