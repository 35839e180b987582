#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan::ibus {

// Typing into native Wayland applications through IBus, on compositors that offer no virtual
// keyboard to clients (GNOME, KDE Plasma): the program is an IBus engine (component file
// installed with the program, bus name owned only while it runs) that the user never has to
// pick. Each send switches the global engine to ours, commits the text and forwards the keys,
// and sets the user's engine back once nothing more has come for a moment. Everything runs in
// the GLib main loop that Qt's event loop turns. Used from the main thread.
//
// The route lives in a module of its own (qelvan-ibus), loaded by connect() only where it is
// needed: libibus brings GObject and GIO, which an X11 session has no use for.
class IbusRoute {
  public:
    // Loads the module and connects to the user's IBus daemon; null when the module is not
    // installed, no daemon answers or our component is not installed (*problem tells which).
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    virtual ~IbusRoute() = default;

    // Queues the keys for the application that has the input focus; returns at once.
    virtual void type(const std::vector<KeyAction>& actions) = 0;
    // Whether everything queued has been handed over and the user's engine is back.
    virtual bool idle() const = 0;
    // Runs the GLib loop (bounded) until idle(); for leaving the program and for tests.
    virtual bool waitUntilIdle(std::chrono::milliseconds timeout) = 0;
    // The client IBus named at our engine's last focus-in ("gnome-shell", "wayland",
    // "QIBusInputContext", "fake": nothing that takes text), for tests and diagnostics.
    virtual QString lastClient() const = 0;

    // Called once for each kind of trouble the user should hear of, with the text to show.
    std::function<void(const QString&)> onNotice;

    static constexpr const char* kEngineName = "qelvan";
    static constexpr const char* kComponentName = "io.github.qelvan.Qelvan.IBus";
};

// The module's one entry point, resolved by name: the route, or null and why in *problem.
using ConnectIbusRoute = void (*)(std::shared_ptr<IbusRoute>* route, QString* problem);
inline constexpr char kConnectIbusRouteSymbol[] = "qelvan_ibus_connect";

}  // namespace qelvan::ibus
