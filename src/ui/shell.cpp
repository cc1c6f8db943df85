/*
 * Opens folders through Qt's desktop services, behind a Shell instance that a test can replace.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessa {

namespace {

class DesktopShell final : public Shell
{
public:
    bool openFolder(const QString &folder) override
    {
        // The path is handed over as a file URL, so no shell ever parses it.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
};

Shell *installed = nullptr;

} // namespace

Shell &shell()
{
    static DesktopShell real;
    return installed ? *installed : real;
}

void setShell(Shell *replacement)
{
    installed = replacement;
}

} // namespace tessa
