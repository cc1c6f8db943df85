#pragma once

#include <QCursor>
#include <QString>

namespace tessa {

// A mouse pointer from a pointer file: a Windows cursor (.cur, whose hotspot it keeps) or any
// picture Qt's image readers load (hotspot at the top-left corner). A file that cannot be read
// or decoded is a failure ("Invalid picture"), for the caller's trap to report.
QCursor loadPointerFile(const QString &path);

} // namespace tessa
