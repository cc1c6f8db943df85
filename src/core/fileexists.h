#pragma once

#include <QString>

namespace tessa {

// True when the file's (or folder's) modification time can be read; false on any failure:
// missing, a bad path, no access. Never reports an error.
bool FileExists(const QString &path);

} // namespace tessa
