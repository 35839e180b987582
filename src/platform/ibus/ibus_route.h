#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan::ibus {

// Typing into native Wayland applications through IBus, on compositors that offer no virtual
// keyboard to clients (GNOME, KDE Plasma). Text goes in through IBus's panel extension: the
// daemon commits it straight into the focused input context, beside the user's own engine,
// whose half-typed composition stays. Keys (Backspace, Enter, the arrows...) cannot go that
// way: for them the program is an IBus engine (component file installed with the program, bus
// name owned only while it runs) switched in as the global engine while they are forwarded.
// Text and keys arrive in the order given. Everything runs in the GLib main loop that Qt's
// event loop turns. Used from the main thread.
//
// The route lives in a module of its own (qelvan-ibus), loaded by connect() only where it is
// needed: libibus brings GObject and GIO, which an X11 session has no use for.
class IbusRoute {
  public:
    // Loads the module and connects to the user's IBus daemon; null when the module is not
    // installed, no daemon answers or our component is not installed (*problem tells which).
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    virtual ~IbusRoute() = default;

    // Queues text for the input context that has the focus; returns at once. Never touches
    // the user's engine.
    virtual void commitText(const QString& text) = 0;
    // Queues keys (named keys, or characters with Ctrl or Alt) for the application that has
    // the input focus, through our engine switched in for them; returns at once.
    virtual void forwardKeys(const std::vector<KeyAction>& keys) = 0;
    // Whether everything queued has been handed over and the user's engine is in.
    virtual bool idle() const = 0;
    // Runs the GLib loop (bounded) until idle(); for leaving the program and for tests.
    virtual bool waitUntilIdle(std::chrono::milliseconds timeout) = 0;
    // What took the last hand-over, for tests and diagnostics: "fake" when nothing that takes
    // text had the focus, else the input context (text) or the client IBus named (keys:
    // "gnome-shell", "wayland", "QIBusInputContext").
    virtual QString lastTarget() const = 0;

    // Called once for each kind of trouble the user should hear of, with the text to show.
    std::function<void(const QString&)> onNotice;

    static constexpr const char* kEngineName = "qelvan";
    static constexpr const char* kComponentName = "io.github.qelvan.Qelvan.IBus";
};

// The module's one entry point, resolved by name: the route, or null and why in *problem.
using ConnectIbusRoute = void (*)(std::shared_ptr<IbusRoute>* route, QString* problem);
inline constexpr char kConnectIbusRouteSymbol[] = "qelvan_ibus_connect";

}  // namespace qelvan::ibus
