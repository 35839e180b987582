#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/key_sequence.h"

struct _IBusBus;
struct _IBusFactory;
struct _IBusEngine;

namespace qelvan::ibus {

// Typing into native Wayland applications through IBus, on compositors that offer no virtual
// keyboard to clients (GNOME, KDE Plasma): the program is an IBus engine (component file
// installed with the program, bus name owned only while it runs) that the user never has to
// pick. Each send switches the global engine to ours (asynchronously: a synchronous switch
// from the engine's own process deadlocks, the daemon calls back into it first), waits for its
// focus-in, commits the text and forwards the keys, and sets the user's engine back once
// nothing more has come for a moment (real keys typed meanwhile pass through ours untouched).
// The user's engine is written to a file in XDG_RUNTIME_DIR for the time ours is switched
// in, so that the next start sets it back after a kill or a crash. Everything runs in the
// GLib main loop that Qt's event loop turns. Used from the main thread.
class IbusRoute : public std::enable_shared_from_this<IbusRoute> {
  public:
    // Connects to the user's IBus daemon; null when none answers or our component is not
    // installed (problem() of a route that could not start tells which).
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    ~IbusRoute();
    IbusRoute(const IbusRoute&) = delete;
    IbusRoute& operator=(const IbusRoute&) = delete;

    // Queues the keys for the application that has the input focus; returns at once.
    void type(const std::vector<KeyAction>& actions);
    // Whether everything queued has been handed over and the user's engine is back.
    bool idle() const;
    // Runs the GLib loop (bounded) until idle(); for leaving the program and for tests.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

    // Called once for each kind of trouble the user should hear of, with the text to show.
    std::function<void(const QString&)> onNotice;
    // The client IBus named at our engine's last focus-in ("gnome-shell", "wayland",
    // "QIBusInputContext", "fake": nothing that takes text), for tests and diagnostics.
    QString lastClient() const { return lastClient_; }

    static constexpr const char* kEngineName = "qelvan";
    static constexpr const char* kComponentName = "io.github.qelvan.Qelvan.IBus";

  private:
    IbusRoute() = default;

    // One thing to hand over: text to commit, or a key to forward.
    struct Item {
        QString text;  // empty for a key
        unsigned keyval = 0;
        unsigned keycode = 0;  // evdev code, for clients that read it
        unsigned state = 0;
    };
    enum class Stage { Idle, Asking, Switching, HandingOver, Lingering, Restoring };

    void start();
    void onPreviousEngine(const QString& previous);
    void onSwitched(bool ok);
    void onFocusIn(_IBusEngine* engine, const QString& client);
    void handOver();
    void restore();
    void onRestored();
    void giveUp(const QString& why);
    void notice(int kind, const QString& text);
    void restoreAfterCrash();

    friend struct IbusCallbacks;

    _IBusBus* bus_ = nullptr;
    _IBusFactory* factory_ = nullptr;
    _IBusEngine* engine_ = nullptr;  // our engine instance while switched in
    std::deque<Item> queue_;
    Stage stage_ = Stage::Idle;
    QString previous_;
    QString lastClient_;
    unsigned engineCount_ = 0;
    unsigned timeout_ = 0;        // GLib source of the focus-in deadline
    unsigned settle_ = 0;         // GLib source of the pause between a key and text after it
    unsigned linger_ = 0;         // GLib source of the end of our engine's stay after a hand-over
    std::int64_t lastKeyUs_ = 0;  // when the last key was forwarded (GLib's monotonic clock)
    std::set<int> told_;
};

}  // namespace qelvan::ibus
