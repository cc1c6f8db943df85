#pragma once

#include <QByteArray>

namespace tessa {

// What the process environment says about the desktop session.
struct SessionEnvironment
{
    QByteArray qtQpaPlatform;  // QT_QPA_PLATFORM
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray display;        // DISPLAY
};

// The Qt platform plug-in to ask for, or an empty text to leave Qt's own choice. Player windows
// are placed at exact screen positions, which a Wayland compositor does not allow its clients;
// where X is available too (XWayland), the program runs through it. A platform that the user
// chose is always kept.
QByteArray chooseQpaPlatform(const SessionEnvironment &environment);

// Reads the environment and sets QT_QPA_PLATFORM by the rule above. Call before QApplication.
void applyDisplaySessionChoice();

} // namespace tessa
