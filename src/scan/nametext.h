#pragma once

#include <QByteArrayView>
#include <QString>

namespace tessa {

// File names as the file system hands them over: UTF-8 bytes, which may be invalid.

bool isValidUtf8(QByteArrayView bytes);
// Code points of valid UTF-8 text (the bytes that do not continue a sequence).
int codePointCount(QByteArrayView utf8);
int codePointCount(const QString &text);

// The order in which file managers show names: case-insensitive, runs of digits by their
// value (clip2 before clip10), and names equal so far by their exact bytes. Linux itself
// lists a folder in hash order, which would make "in order" play at random.
int naturalCompare(QByteArrayView a, QByteArrayView b);
inline bool naturalLess(QByteArrayView a, QByteArrayView b)
{
    return naturalCompare(a, b) < 0;
}

// True when a folder name holds a control character (below 32, 127 to 159) or "?", or a
// character that stands for one that could not be represented (a replacement character, which
// counts as "?") or that no UTF-8 name can hold (an unpaired surrogate).
bool HasUnsafeNameChars(const QString &name);
// The same test on a name's raw bytes, where invalid UTF-8 is unsafe as well; the two agree on
// every valid name.
bool HasUnsafeNameBytes(QByteArrayView utf8Name);

// Whether `name` matches a wildcard pattern ("*" any run, "?" one character, "*.*" every name),
// without regard to case.
bool matchesWildcard(const QString &name, const QString &pattern);

} // namespace tessa
