/*
 * A reversible byte shift for the stored sample list: each UTF-8 byte is raised by the key byte at
 * the same place in the cycling key, kept within 1..255, and held as one Latin-1 character.
 * Unscrambling lowers each byte back. Both functions pass an empty key or a text over
 * kScramblerMaxLength bytes to fail().
 */
#include "scrambler.h"

#include "errortrap.h"

#include <QByteArray>

namespace tessa {

namespace {

QByteArray keyBytes(const QString &key)
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.isEmpty())
        fail(failures::invalidPropertyValue());
    return bytes;
}

void checkLength(const QByteArray &bytes)
{
    // The stored list has always been limited to what a signed 16-bit count can walk.
    if (bytes.size() > kScramblerMaxLength)
        fail(failures::overflow());
}

} // namespace

QString ScrambleText(const QString &text, const QString &key)
{
    const QByteArray in = text.toUtf8();
    checkLength(in);
    const QByteArray k = keyBytes(key);
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        int v = static_cast<unsigned char>(in[i]) + static_cast<unsigned char>(k[i % k.size()]);
        // Subtracting 255, not 256, keeps results in 1..255: byte 200 with key byte 100 gives 300,
        // stored as 45; unscrambling gives 45 - 100 = -55, plus 255 is 200.
        if (v > 255)
            v -= 255;
        out[i] = static_cast<char>(v);
    }
    return QString::fromLatin1(out);
}

QString UnscrambleText(const QString &text, const QString &key)
{
    const QByteArray in = text.toLatin1();
    checkLength(in);
    const QByteArray k = keyBytes(key);
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        int v = static_cast<unsigned char>(in[i]) - static_cast<unsigned char>(k[i % k.size()]);
        if (v < 1)
            v += 255;
        out[i] = static_cast<char>(v);
    }
    return QString::fromUtf8(out);
}

} // namespace tessa
