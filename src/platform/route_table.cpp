#include "platform/route_table.h"

#include <QStringList>
#include <array>

namespace qelvan::routes {

namespace {

bool x11Session(const SessionFacts& f) {
    return !f.wayland || f.x11Forced;
}
// IBus takes the text only where fcitx5 does not run: a running fcitx5 is the user's input
// method, and the IBus that answers is its frontend, which takes no text from the panel.
bool ibusReady(const SessionFacts& f) {
    return f.fcitx5 == Fcitx5::NotRunning && f.ibus == Ibus::Ready;
}
// The compositor's route is there, or not asked yet (the chooser asks when a row needs it).
bool compositorOffered(const SessionFacts& f) {
    return f.compositor != CompositorGrant::KwinNotGranted && f.compositor != CompositorGrant::None;
}

struct Row {
    bool (*when)(const SessionFacts&);
    RouteChoice choice;
};

using T = TextRoute;
using K = KeyRoute;
using P = PointerRoute;
using W = Tracking;
using N = StartNotice;

// Read top to bottom. On GNOME and KDE Plasma the keyboard's windows are X11 ones under
// XWayland, which tells X11 clients nothing of native windows: text goes through the user's
// input method, the edit keys and the pointer through the compositor's own route (KWin's fake
// input, mutter's remote desktop) where it has one. fcitx5 running is the user's input method
// even without the keyboard's addon: IBus is then not asked (its name is fcitx5's frontend).
const std::array<Row, 11> kRows = {{
    {[](const SessionFacts& f) { return x11Session(f); },
     {T::XTest, K::XTest, P::XTest, W::Ewmh, N::None, "an X11 session"}},
    {[](const SessionFacts& f) { return f.wlrootsTyping && f.fcitx5 == Fcitx5::Ready; },
     {T::Fcitx5BesideVirtualKeyboard, K::VirtualKeyboard, P::VirtualPointer, W::ForeignToplevels,
      N::None, "virtual keyboards and fcitx5 with the keyboard's addon"}},
    {[](const SessionFacts& f) { return f.wlrootsTyping; },
     {T::VirtualKeyboard, K::VirtualKeyboard, P::VirtualPointer, W::ForeignToplevels, N::None,
      "virtual keyboards and the list of toplevels"}},
    {[](const SessionFacts& f) { return f.fcitx5 == Fcitx5::Ready && compositorOffered(f); },
     {T::Fcitx5, K::Fcitx5Forwarding, P::Compositor, W::XwaylandActiveWindow, N::CompositorRoute,
      "fcitx5 with the keyboard's addon, and the compositor's route"}},
    {[](const SessionFacts& f) { return f.fcitx5 == Fcitx5::Ready; },
     {T::Fcitx5, K::Fcitx5Forwarding, P::X11Only, W::XwaylandActiveWindow, N::CompositorRoute,
      "fcitx5 with the keyboard's addon, no route of the compositor's"}},
    {[](const SessionFacts& f) { return ibusReady(f) && compositorOffered(f); },
     {T::Ibus, K::Compositor, P::Compositor, W::XwaylandActiveWindow, N::CompositorRoute,
      "IBus with the keyboard's module, and the compositor's route"}},
    {[](const SessionFacts& f) { return ibusReady(f); },
     {T::Ibus, K::X11Only, P::X11Only, W::XwaylandActiveWindow, N::CompositorRoute,
      "IBus with the keyboard's module, no route of the compositor's"}},
    {[](const SessionFacts& f) { return f.fcitx5 == Fcitx5::NoAddon; },
     {T::X11Only, K::X11Only, P::X11Only, W::Ewmh, N::NoFcitx5Addon,
      "fcitx5 without the keyboard's addon"}},
    {[](const SessionFacts& f) { return f.ibus == Ibus::NotRunning; },
     {T::X11Only, K::X11Only, P::X11Only, W::Ewmh, N::NoIbus, "no IBus"}},
    {[](const SessionFacts& f) { return f.ibus == Ibus::NoModule; },
     {T::X11Only, K::X11Only, P::X11Only, W::Ewmh, N::NoIbusModule,
      "IBus without the keyboard's module"}},
    {[](const SessionFacts&) { return true; },
     {T::X11Only, K::X11Only, P::X11Only, W::Ewmh, N::X11Only, "no input method to type through"}},
}};

const char* name(TextRoute route) {
    switch (route) {
        case T::XTest:
            return "XTest";
        case T::VirtualKeyboard:
            return "virtual keyboard";
        case T::Fcitx5BesideVirtualKeyboard:
            return "fcitx5 beside the virtual keyboard";
        case T::Fcitx5:
            return "fcitx5";
        case T::Ibus:
            return "IBus";
        case T::X11Only:
            return "XTest (X11 applications only)";
    }
    return "?";
}
const char* name(KeyRoute route) {
    switch (route) {
        case K::XTest:
            return "XTest";
        case K::VirtualKeyboard:
            return "virtual keyboard";
        case K::Fcitx5Forwarding:
            return "fcitx5's forwarding";
        case K::Compositor:
            return "compositor";
        case K::X11Only:
            return "XTest (X11 applications only)";
    }
    return "?";
}
const char* name(PointerRoute route) {
    switch (route) {
        case P::XTest:
            return "XTest";
        case P::VirtualPointer:
            return "virtual pointer";
        case P::Compositor:
            return "compositor";
        case P::X11Only:
            return "XTest (X11 windows only)";
    }
    return "?";
}
const char* name(Tracking tracking) {
    switch (tracking) {
        case W::Ewmh:
            return "EWMH";
        case W::ForeignToplevels:
            return "foreign toplevels";
        case W::XwaylandActiveWindow:
            return "XWayland's active window";
    }
    return "?";
}

}  // namespace

RouteChoice chooseRoutes(const SessionFacts& facts) {
    for (const Row& row : kRows)
        if (row.when(facts)) return row.choice;
    return kRows.back().choice;
}

bool needsCompositor(const RouteChoice& choice) {
    return choice.pointer == P::Compositor || choice.keys == K::Compositor ||
           choice.notice == N::CompositorRoute;
}

QString describe(const RouteChoice& choice) {
    QString keys = QLatin1String(name(choice.keys));
    if (choice.keys == K::Fcitx5Forwarding && choice.pointer == P::Compositor)
        keys += QLatin1String(", compositor where forwarding does not reach");
    return QStringLiteral("text %1; keys %2; pointer %3; application in front %4 (%5)")
        .arg(QLatin1String(name(choice.text)), keys, QLatin1String(name(choice.pointer)),
             QLatin1String(name(choice.tracking)), QLatin1String(choice.why));
}

}  // namespace qelvan::routes
