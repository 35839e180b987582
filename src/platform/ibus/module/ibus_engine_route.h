#pragma once

// GLib's headers name struct fields "signals", which Qt defines as a keyword: IBus first.
// clang-format off
#include <ibus.h>
// clang-format on

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ibus/module/ibus_trouble.h"
#include "platform/key_sequence.h"

namespace qelvan::ibus {

// Keys through our engine: the daemon takes forwarded keys only from an engine, so for them
// ours is switched in as the global engine (asynchronously: a synchronous switch from the
// engine's own process deadlocks, the daemon calls back into it first), the keys are forwarded
// at its focus-in, and the user's engine is set back once nothing more has come for a moment
// (real keys typed meanwhile pass through ours untouched). The user's engine is written to a
// file in XDG_RUNTIME_DIR for the time ours is switched in, so that the next start sets it
// back after a kill or a crash.
class EngineRoute : public std::enable_shared_from_this<EngineRoute> {
  public:
    // Null (and why in *problem) when IBus does not know our engine or its name is taken.
    static std::shared_ptr<EngineRoute> create(IBusBus* bus, QString* problem);
    ~EngineRoute();
    EngineRoute(const EngineRoute&) = delete;
    EngineRoute& operator=(const EngineRoute&) = delete;

    // Queues the keys (named keys, characters with modifiers) for the focused application.
    void forward(const std::vector<KeyAction>& keys);
    // Whether keys are queued or on their way (not counting the user's engine going back).
    bool forwarding() const;
    // Whether everything is handed over and the user's engine is back.
    bool idle() const;
    // When the last key was forwarded (GLib's monotonic clock, microseconds).
    std::int64_t lastKeyUs() const { return lastKeyUs_; }
    // The client IBus named at our engine's last focus-in.
    QString lastClient() const { return lastClient_; }

    // Told when the keys queued have gone out or were dropped, and when the user's engine is
    // back.
    std::function<void()> onProgress;
    std::function<void(Trouble)> onTrouble;

  private:
    explicit EngineRoute(IBusBus* bus);

    struct Key {
        unsigned keyval = 0;
        unsigned keycode = 0;  // evdev code, for clients that read it
        unsigned state = 0;
    };
    enum class Stage { Idle, Asking, Switching, HandingOver, Lingering, Restoring };

    void start();
    void onPreviousEngine(const QString& previous);
    void onSwitched(bool ok);
    void onFocusIn(IBusEngine* engine, const QString& client);
    void handOver();
    void restore();
    void onRestored();
    void giveUp(const QString& why);
    void restoreAfterCrash();

    friend struct EngineCallbacks;

    IBusBus* bus_;
    IBusFactory* factory_ = nullptr;
    IBusEngine* engine_ = nullptr;  // our engine instance while switched in
    std::deque<Key> queue_;
    Stage stage_ = Stage::Idle;
    QString previous_;
    QString lastClient_;
    unsigned engineCount_ = 0;
    unsigned timeout_ = 0;  // GLib source of the focus-in deadline
    unsigned linger_ = 0;   // GLib source of the end of our engine's stay after a hand-over
    std::int64_t lastKeyUs_ = 0;
};

}  // namespace qelvan::ibus
