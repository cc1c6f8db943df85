#pragma once

#include "messageboxes.h"

namespace tessa {

// The real message boxes (QMessageBox), over the active window. The program installs them with
// setMessageBoxes at start-up.
MessageBoxes &qtMessageBoxes();

} // namespace tessa
