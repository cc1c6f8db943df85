#pragma once

#include <QString>

namespace tessa {

// Why the player could not play a file, from our own look at it (the engine's own words are
// not for users): "missing" when it is not there, "cannot be read" when we may not read it,
// else "not a playable video".
QString unplayableReason(const QString &path);

// What a window shows over its black picture for such a file: its name, and the reason.
QString unplayableNotice(const QString &path);

} // namespace tessa
