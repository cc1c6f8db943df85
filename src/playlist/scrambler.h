#pragma once

#include <QString>

namespace tessa {

// The fixed key of the stored sample list.
inline const QString kSampleListKey = QStringLiteral("quillmar");

// The longest text (in UTF-8 bytes) the scrambler takes; one more raises an Overflow failure,
// which the calling procedure's trap reports.
inline constexpr int kScramblerMaxLength = 32766;

// Shifts each UTF-8 byte (1..255) of `text` up by the code of the key byte at the same place
// in the cycling key, wrapping within 1..255. The result holds one Latin-1 character per
// byte, so it has as many characters as `text` has UTF-8 bytes.
QString ScrambleText(const QString &text, const QString &key);
// The inverse walk: Latin-1 characters back to bytes, shifted down, read as UTF-8.
// Characters above U+00FF (a damaged stored value) count as "?".
QString UnscrambleText(const QString &text, const QString &key);

} // namespace tessa
