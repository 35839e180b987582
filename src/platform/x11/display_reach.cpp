// Whether the toolkit will find a display to open its windows on. Qt aborts the program when
// it cannot open one; asking first lets the keyboard end with a plain line instead.

#include <QtGlobal>

#include "platform/platform.h"

// Xlib's macros (CursorShape, None ...) clash with Qt's names: included after Qt.
#include <X11/Xlib.h>
#include <wayland-client.h>

namespace qelvan {

QString displayProblem() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = platform.startsWith(QLatin1String("xcb"));
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (!platform.isEmpty() && !x11 && !wayland) return {};  // offscreen, vnc: no display needed

    const QString display = qEnvironmentVariable("DISPLAY");
    if (x11 || (!wayland && !display.isEmpty())) {
        if (display.isEmpty())
            return QStringLiteral("no X display to show the keyboard on (DISPLAY is not set)");
        Display* connection = XOpenDisplay(nullptr);
        if (!connection)
            return QStringLiteral("cannot open the X display %1 to show the keyboard on")
                .arg(display);
        XCloseDisplay(connection);
        return {};
    }
    // A socket handed over in WAYLAND_SOCKET serves one connection: the toolkit's.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral(
            "no display to show the keyboard on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    wl_display* connection = wl_display_connect(nullptr);
    if (!connection)
        return QStringLiteral("cannot connect to the Wayland display %1 to show the keyboard on")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
    wl_display_disconnect(connection);
    return {};
}

}  // namespace qelvan
