/*
 * Builds a QCursor from a pointer file. The file is read into memory once, and Qt's readers decode
 * the picture from those bytes. The same bytes are then parsed as a cursor directory to find the
 * hotspot. Open and decode failures are raised as Failures.
 */
#include "pointerfile.h"

#include "errortrap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace tessa {

namespace {

// A cursor file's directory: reserved 0, type 2, count; then per image 16 bytes, of which bytes
// 4..7 hold the hotspot where an icon file has planes and bit count.
bool cursorHotspot(const QByteArray &bytes, QSize imageSize, QPoint *hotspot)
{
    // Six header bytes plus one 16-byte directory entry.
    if (bytes.size() < 22)
        return false;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (qFromLittleEndian<quint16>(data) != 0 || qFromLittleEndian<quint16>(data + 2) != 2
        || qFromLittleEndian<quint16>(data + 4) == 0)
        return false;
    const int width = data[6] == 0 ? 256 : data[6];
    const int height = data[7] == 0 ? 256 : data[7];
    QPoint spot(qFromLittleEndian<quint16>(data + 10), qFromLittleEndian<quint16>(data + 12));
    // The hotspot belongs to the entry's size, where a zero byte means 256; a decoded image of
    // another size scales it, e.g. (16,8) in a 32x32 entry becomes (32,16) on a 64x64 image.
    if (imageSize.isValid() && (imageSize.width() != width || imageSize.height() != height))
        spot = QPoint(spot.x() * imageSize.width() / width, spot.y() * imageSize.height() / height);
    *hotspot = spot;
    return true;
}

} // namespace

QCursor loadPointerFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.error() == QFileDevice::PermissionsError ? failures::permissionDenied() : failures::fileNotFound());
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        fail(QStringLiteral("Invalid picture"));
    QPoint hotspot(0, 0);
    // The result is ignored: for a picture that is not a cursor the hotspot stays at (0,0).
    cursorHotspot(bytes, image.size(), &hotspot);
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}

} // namespace tessa
