#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace qelvan::ibus {

// Typing into native Wayland applications through IBus, on compositors that offer no virtual
// keyboard to clients (GNOME, KDE Plasma). Text goes in through IBus's panel extension: the
// daemon commits it straight into the focused input context, beside the user's own engine,
// whose half-typed composition stays. The route never sets IBus's global engine and is no
// engine itself: keys (Backspace, Enter, the arrows...) go through the compositor's own route
// (platform/compositor), not through IBus. Everything runs in the GLib main loop that Qt's
// event loop turns. Used from the main thread.
//
// The route lives in a module of its own (qelvan-ibus), loaded by connect() only where it is
// needed: libibus brings GObject and GIO, which an X11 session has no use for.
class IbusRoute {
  public:
    // Loads the module and connects to the user's IBus daemon; null when the module is not
    // installed or no daemon answers (*problem tells which).
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    virtual ~IbusRoute() = default;

    // Queues text for the input context that has the focus; returns at once. Never touches
    // the user's engine.
    virtual void commitText(const QString& text) = 0;
    // Whether everything queued has been handed over.
    virtual bool idle() const = 0;
    // Runs the GLib loop (bounded) until idle(); for leaving the program and for tests.
    virtual bool waitUntilIdle(std::chrono::milliseconds timeout) = 0;
    // What took the last hand-over, for tests and diagnostics: "fake" when nothing that takes
    // text had the focus, else the input context.
    virtual QString lastTarget() const = 0;
    // Whether the user's engine, reached through IBus's Wayland frontend (the input method KWin
    // runs), reads a key as another. Before 1.5.32 that frontend hands engines X key codes
    // where they expect evdev codes, 8 more, so an engine that reads codes (chewing does) reads
    // every key, the user's own too, as the one 8 codes on: Backspace as u. Layout engines
    // (xkb:...) go by the key's symbol and read it right. Asks the daemon each time: the user
    // may switch engines.
    virtual bool waylandFrontendMisreadsKeys() = 0;

    // Called once for each kind of trouble the user should hear of, with the text to show; a
    // trouble that passes when IBus is back is told again at its next outage.
    std::function<void(const QString&)> onNotice;
    // Where text that could not be handed over is kept for the user (the clipboard): all of it
    // since the last text that arrived, in order. Called before the notice that tells of it.
    std::function<void(const QString&)> onKeep;
};

// The module's one entry point, resolved by name: the route, or null and why in *problem.
using ConnectIbusRoute = void (*)(std::shared_ptr<IbusRoute>* route, QString* problem);
inline constexpr char kConnectIbusRouteSymbol[] = "qelvan_ibus_connect";

}  // namespace qelvan::ibus
