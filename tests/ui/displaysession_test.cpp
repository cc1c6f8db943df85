/*
 * Checks chooseQpaPlatform against a table of environments and applyDisplaySessionChoice against
 * the real environment. A case expects "xcb" only where Wayland shows, by a Wayland display or a
 * session type in any letter case, while DISPLAY is set and no platform was chosen; every other
 * case expects an empty result.
 */
#include "displaysession.h"

#include <gtest/gtest.h>

namespace tessa {
namespace {

TEST(DisplaySession, RunsThroughXWaylandOnlyWhereBothAreThereAndTheUserChoseNothing)
{
    struct Case
    {
        const char *what;
        SessionEnvironment environment;
        const char *platform;
    };
    // Each environment gives, in order, the chosen platform, the Wayland display, the session type
    // and DISPLAY.
    const Case cases[] = {
        {"plain X session", {"", "", "x11", ":0"}, ""},
        {"Wayland with XWayland", {"", "wayland-0", "wayland", ":0"}, "xcb"},
        {"Wayland display alone says Wayland", {"", "wayland-0", "", ":1"}, "xcb"},
        {"session type alone says Wayland", {"", "", "wayland", ":0"}, "xcb"},
        {"session type in capitals", {"", "", "Wayland", ":0"}, "xcb"},
        {"Wayland without X", {"", "wayland-0", "wayland", ""}, ""},
        {"user chose wayland", {"wayland", "wayland-0", "wayland", ":0"}, ""},
        {"user chose xcb already", {"xcb", "wayland-0", "wayland", ":0"}, ""},
        {"user chose offscreen", {"offscreen", "", "", ""}, ""},
        {"nothing at all", {"", "", "", ""}, ""},
        {"tty session with X forwarded", {"", "", "tty", "localhost:10.0"}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseQpaPlatform(c.environment), QByteArray(c.platform)) << c.what;
}

TEST(DisplaySession, ApplyingSetsTheVariableOnlyWhenChosen)
{
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"),
                                qgetenv("DISPLAY")};
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("DISPLAY", ":5");
    applyDisplaySessionChoice();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));

    // A platform the user already set must come through applying unchanged.
    qputenv("QT_QPA_PLATFORM", "wayland");
    applyDisplaySessionChoice();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));

    const char *names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DISPLAY"};
    for (int i = 0; i < 4; ++i) {
        // qgetenv gives a null array for an unset variable, so those variables are unset again
        // rather than left set to an empty value.
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

} // namespace
} // namespace tessa
