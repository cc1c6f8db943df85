#pragma once

#include <QString>

namespace tessa {

// Hands a folder to the desktop's file manager. Never builds a command line.
class Shell
{
public:
    virtual ~Shell() = default;
    // True when the desktop accepted the request.
    virtual bool openFolder(const QString &folder) = 0;
};

Shell &shell();
// Installs a replacement (not owned); nullptr restores the real one.
void setShell(Shell *replacement);

} // namespace tessa
