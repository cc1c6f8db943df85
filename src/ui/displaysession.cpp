/*
 * Decides from four environment variables whether to force Qt's X11 (xcb) platform plug-in, then
 * writes that choice into the process environment. The decision takes a plain struct so it can be
 * tested without touching the real environment.
 */
#include "displaysession.h"

#include <QtGlobal>

namespace tessa {

QByteArray chooseQpaPlatform(const SessionEnvironment &environment)
{
    if (!environment.qtQpaPlatform.isEmpty())
        return {};
    // Either a Wayland socket name or a session type such as " Wayland\n", compared trimmed and
    // lower-cased, counts as Wayland.
    const bool wayland = !environment.waylandDisplay.isEmpty()
        || environment.sessionType.trimmed().toLower() == QByteArrayLiteral("wayland");
    if (wayland && !environment.display.isEmpty())
        return QByteArrayLiteral("xcb");
    // Wayland without DISPLAY lands here too, leaving Qt's own choice.
    return {};
}

void applyDisplaySessionChoice()
{
    const SessionEnvironment environment{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                         qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY")};
    const QByteArray platform = chooseQpaPlatform(environment);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace tessa
