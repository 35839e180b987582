#pragma once

#include <QString>

namespace qelvan::routes {

// What the session offers, as the Linux chooser finds it when the keyboard starts. A fact is
// asked only where an earlier one leaves the choice open (fcitx5 is not asked in an X11
// session, the compositor's route not where no input method takes the text); one not asked
// keeps its first value.
enum class Fcitx5 { NotRunning, NoAddon, Ready };
enum class Ibus { NotAsked, Ready, NotRunning, NoModule, Unusable };
enum class CompositorGrant { NotAsked, KwinFakeInput, KwinNotGranted, MutterRemoteDesktop, None };

struct SessionFacts {
    bool wayland = false;
    bool x11Forced = false;      // QELVAN_DESKTOP=x11
    bool wlrootsTyping = false;  // virtual keyboards and the toplevel list (sway and its kin)
    Fcitx5 fcitx5 = Fcitx5::NotRunning;
    Ibus ibus = Ibus::NotAsked;
    CompositorGrant compositor = CompositorGrant::NotAsked;
};

// One way each of committing text, sending the edit keys, moving the pointer and tracking the
// application in front; every route part knows only its own protocol.
enum class TextRoute { XTest, VirtualKeyboard, Fcitx5BesideVirtualKeyboard, Fcitx5, Ibus, X11Only };
enum class KeyRoute { XTest, VirtualKeyboard, Fcitx5Forwarding, Compositor, X11Only };
enum class PointerRoute { XTest, VirtualPointer, Compositor, X11Only };
enum class Tracking { Ewmh, ForeignToplevels, XwaylandActiveWindow };
// What the user hears when the keyboard starts: nothing, the compositor route's own notice
// (what it shows on the screen, or what grants it), or why only X11 applications are reached.
enum class StartNotice { None, CompositorRoute, NoFcitx5Addon, NoIbus, NoIbusModule, X11Only };

struct RouteChoice {
    TextRoute text;
    KeyRoute keys;  // where fcitx5's forwarding does not reach a field, the compositor's
    PointerRoute pointer;
    Tracking tracking;
    StartNotice notice;
    const char* why;  // for the log
};

// The routes for the session, from one table read top to bottom (the first row that fits).
RouteChoice chooseRoutes(const SessionFacts& facts);
// Whether the choice needs the compositor's route for keys or the pointer (asked only then).
bool needsCompositor(const RouteChoice& choice);
// The choice in a line, for the log and for the tests: "text fcitx5, keys ..., pointer ...".
QString describe(const RouteChoice& choice);

}  // namespace qelvan::routes
