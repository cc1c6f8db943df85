#pragma once

#include <QString>

class QWidget;

namespace tessa {

// Lets the user choose one folder with the modal folder picker, opened on `startFolder` (its
// default place when that is empty or gone), with `prompt` as its caption. Returns the chosen
// folder's full path, "/" for the root and no trailing separator for any other folder, or ""
// when the user cancels. Failures of the dialog reach the caller's trap.
QString PickFolder(QWidget *owner, const QString &prompt, const QString &startFolder);

} // namespace tessa
