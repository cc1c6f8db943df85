#pragma once

#include <QString>

namespace tessa {

// The folder that holds the program's resources ("x/o.cjs", "HAND-M.CUR", "drag.ico",
// "Samples"): beside the binary in the build tree, <prefix>/share/tessaview when installed.
// Returned without a trailing separator.
QString programFolder();
// For tests and tools; an empty text restores the automatic choice.
void setProgramFolder(const QString &folder);

// The title of every message box that names none: the product name with its last word cut
// off, again and again while longer than 40 characters. A name without a blank is used as it
// is, cut to 40 characters.
QString appTitleFor(const QString &productName);
QString AppTitle();

} // namespace tessa
