// qelvan_pointer_driver: moves and clicks the pointer through XTest, as a mouse does.
//
//   qelvan_pointer_driver < COMMANDS
//
// Each line of standard input is a run of commands: "move X Y" (screen pixels), "sleep MS",
// "click BUTTON", "where". Once the X server has taken the whole line, one line is printed:
// the pointer's "X Y" when the line asked where it is, else "ok". Movements go through XTest
// like the clicks (a warp of the pointer would overtake clicks still queued), and each waits
// until the server has the pointer there; a click waits until the server has the button up
// again, as a window manager that grabs the button may hold it back a while on a busy machine.
// A person's next movement comes after the click has ended too. Exit status: 0 at the end of
// the input, 1 without a display or XTest, 2 at an unknown command.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

struct Where {
    int x = 0, y = 0;
    unsigned mask = 0;
};

Where where(Display* dpy) {
    Window root = 0, child = 0;
    Where w;
    int wx = 0, wy = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &w.x, &w.y, &wx, &wy, &w.mask);
    return w;
}

// Polls the server until the pointer state holds, for at most two seconds.
template <typename Condition>
void waitFor(Display* dpy, Condition holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!holds(where(dpy)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

constexpr unsigned kButtons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

}  // namespace

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "qelvan_pointer_driver: no display with XTest\n");
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, answer = "ok";
        while (in >> command) {
            if (command == "move") {
                int x = 0, y = 0;
                in >> x >> y;
                XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
                waitFor(dpy, [&](const Where& w) { return w.x == x && w.y == y; });
            } else if (command == "sleep") {
                int ms = 0;
                in >> ms;
                XFlush(dpy);
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            } else if (command == "click") {
                unsigned button = 1;
                in >> button;
                XTestFakeButtonEvent(dpy, button, True, CurrentTime);
                XTestFakeButtonEvent(dpy, button, False, CurrentTime);
                waitFor(dpy, [](const Where& w) { return (w.mask & kButtons) == 0; });
            } else if (command == "where") {
                const Where w = where(dpy);
                answer = std::to_string(w.x) + " " + std::to_string(w.y);
            } else {
                std::fprintf(stderr, "qelvan_pointer_driver: unknown command '%s'\n",
                             command.c_str());
                return 2;
            }
        }
        XSync(dpy, False);
        std::cout << answer << std::endl;
    }
    XCloseDisplay(dpy);
    return 0;
}
