// Xlib stays inside this file: its macros clash with Qt's names.

#include "x11_probe.h"

#include <QByteArray>
#include <chrono>
#include <thread>
#include <vector>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

// Xlib's default handler ends the process on a protocol error. With this one installed the request
// that failed just reports failure to its caller, and Xlib ignores the value returned here.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that property is
// missing, of another type or empty. The bytes come back unconverted, and a window with neither
// name gives an empty array.
QByteArray titleOf(Display* dpy, Window w, Atom netWmName, Atom utf8) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray title;
    // The length counts 32-bit units, so 4096 reads at most 16384 bytes. A property of another
    // type still returns Success, with a count of 0, hence the separate type check and the XFree
    // outside it.
    if (XGetWindowProperty(dpy, w, netWmName, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == utf8 && format == 8) title = QByteArray(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.isEmpty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Copies the ids out before Xlib's buffer is freed; the result is empty when the root window has
// no such property.
std::vector<Window> clientList(Display* dpy, Atom netClientList) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), netClientList, 0, 65536, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32) {
            // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Unix, so reading
            // them as 32-bit integers would split every id in two.
            auto* list = reinterpret_cast<unsigned long*>(data);
            windows.assign(list, list + count);
        }
        XFree(data);
    }
    return windows;
}

}  // namespace

int countSpareKeycodes() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return -1;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    // The map is one flat array with perCode symbols for each keycode, starting at minCode. With
    // minCode 8 and perCode 7, keycode 10 has offset 2 and owns entries 14 to 20.
    KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    int spare = 0;
    // Here code is the offset from minCode, not the keycode itself. A null map skips the loop and
    // gives 0, while -1 is kept for a missing display.
    for (int code = 0; map && code <= maxCode - minCode; ++code) {
        bool empty = true;
        for (int level = 0; level < perCode; ++level)
            empty = empty && map[code * perCode + level] == NoSymbol;
        spare += empty;
    }
    if (map) XFree(map);
    XCloseDisplay(dpy);
    return spare;
}

std::uint64_t findWindowByTitle(const QString& title, int timeoutMs) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 0;
    // The handler belongs to the whole process, not to this connection, and stays installed after
    // the return.
    XSetErrorHandler(ignoreErrors);  // windows may close while we look at them
    const Atom netClientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const QByteArray wanted = title.toUtf8();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint64_t found = 0;
    while (!found) {
        for (Window w : clientList(dpy, netClientList)) {
            XWindowAttributes attributes;
            // The title is compared first, so attributes are fetched just for windows that match.
            // A match that is not yet mapped, or has closed meanwhile, leaves the search going.
            if (titleOf(dpy, w, netWmName, utf8) == wanted &&
                XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable) {
                found = w;
                break;
            }
        }
        // The deadline is tested after a full pass, so a timeout of 0 still looks once.
        if (found || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(dpy);
    return found;
}

QStringList windowStates(std::uint64_t window) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return {};
    XSetErrorHandler(ignoreErrors);
    const Atom netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QStringList names;
    if (XGetWindowProperty(dpy, window, netWmState, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // Atom is an unsigned long, which matches the layout of format 32 data. If the property
        // has another type, count is 0 and the loop reads nothing.
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(dpy, atoms[i]);
            if (name) {
                names << QString::fromLatin1(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    XCloseDisplay(dpy);
    return names;
}

std::uint64_t rootWindow() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 0;
    // The id is a number given by the server, so it keeps its meaning after this connection
    // closes.
    const std::uint64_t root = DefaultRootWindow(dpy);
    XCloseDisplay(dpy);
    return root;
}

void setWindowClass(std::uint64_t window, const char* instance, const char* windowClass) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    // XClassHint has non-const fields, but XSetClassHint only reads the strings, so the casts do
    // not lead to a write.
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
    XSetClassHint(dpy, window, &hint);
    XCloseDisplay(dpy);  // flushes
}

void setActiveWindowProperty(std::uint64_t window) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    // Format 32 data is passed as C longs whatever their size, so the value needs a long of its
    // own.
    const unsigned long value = window;
    XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value),
                    1);
    XCloseDisplay(dpy);  // flushes
}
