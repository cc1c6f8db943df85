#pragma once

#include <QIcon>

namespace tessa {

// The program's own icon, built into the binary: the main window and every player window
// show it.
QIcon applicationIcon();

} // namespace tessa
