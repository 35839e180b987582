#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/key_sequence.h"

class QTimer;

namespace qelvan::fcitx5 {

// Whether the user's fcitx5 can take the keyboard's text: running with the keyboard's addon,
// running without it, or not running.
enum class Fcitx5State { NotRunning, NoAddon, Ready };

// Asks the bus whether fcitx5 runs, and then fcitx5 whether it has the addon. Never starts
// fcitx5: fcitx5 ships D-Bus activation, and a started fcitx5 ends the user's ibus-daemon.
// The name's owner is asked of the bus first, and the call to fcitx5 forbids starting it.
Fcitx5State probeFcitx5(const QDBusConnection& bus);

// Typing into the input context fcitx5 has focused, through the keyboard's addon
// (src/platform/fcitx5/addon): text is committed and keys forwarded by the user's own fcitx5,
// whose input method and composition stay as they are. The calls are asynchronous, in order
// on one connection, a few on their way at once; text after a key waits a moment so that the
// application handles the key first. Every call forbids starting fcitx5. When fcitx5 ends
// (killed, restarted) what is queued waits a moment for its name to come back; text that
// cannot arrive is kept for the user (the clipboard) and the user told why. Used from the main
// thread.
class Fcitx5Route : public QObject {
    Q_OBJECT
  public:
    explicit Fcitx5Route(QDBusConnection bus);

    // Queues the keys for the focused input context; returns at once.
    void type(const std::vector<KeyAction>& actions);
    // The frontend of the input context fcitx5 has focused ("wayland_v2" for a native
    // application through the compositor's input-method protocol, "dbus", "xim"...), empty
    // when none has the focus or fcitx5 does not answer. Asks fcitx5 and waits for its answer.
    QString focusedFrontend();
    // Whether the focused input context is a password field (false when fcitx5 or an older
    // addon does not say). Asks fcitx5 and waits for its answer.
    bool focusedIsSecret();
    // Whether everything queued has been answered.
    bool idle() const { return queue_.empty() && inFlight_ == 0; }
    // Runs the event loop (bounded) until idle(); for leaving the program and for tests.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

    // Called once for each kind of trouble the user should hear of, with the text to show; a
    // trouble that passes when fcitx5 works again is told again at its next outage.
    std::function<void(const QString&)> onNotice;
    // Where text that could not be handed over is kept for the user: all of it since the last
    // text that arrived, in order. Called before the notice that tells of it.
    std::function<void(const QString&)> onKeep;

    static constexpr const char* kService = "org.fcitx.Fcitx5";
    static constexpr const char* kPath = "/io/github/qelvan/Send";
    static constexpr const char* kInterface = "io.github.qelvan.Fcitx5Send1";

  private:
    struct Item {
        QString text;  // empty for a key
        unsigned keysym = 0;
        unsigned keycode = 0;  // X key code
        unsigned states = 0;
    };
    // In the order of their notices (fcitx5_route.cpp).
    enum class Trouble {
        NothingTakesText,   // no input context of fcitx5 had the focus
        NoAnswer,           // fcitx5 runs but did not answer
        Gone,               // fcitx5 has not run for a while
        NoFieldSinceStart,  // fcitx5 started again, and no field of it has had the focus since
    };

    void handOver();
    void call(const Item& item);
    void answered(const Item& item, bool taken, bool failed, bool notThere);
    void ownerChanged(const QString& newOwner);
    bool fcitx5Replaced(unsigned changesAtSend);
    void comeBackLate();
    void drop(const Item& item, Trouble kind);
    void notice(Trouble kind);

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    std::deque<Item> queue_;
    int inFlight_ = 0;
    int requeued_ = 0;  // items put back at the queue's front since the last call went
    bool settling_ = false;
    bool running_ = true;  // fcitx5 owns its name
    QString owner_;        // its unique name on the bus
    unsigned ownerChanges_ = 0;
    bool restarted_ = false;      // a new fcitx5, and nothing of ours has arrived through it yet
    QTimer* comeBack_ = nullptr;  // how long queued items wait for fcitx5 and its addon
    QTimer* retry_ = nullptr;     // the pause before a send fcitx5 was not there for goes again
    std::chrono::steady_clock::time_point lastKey_;
    std::set<Trouble> told_;
    QString kept_;  // text that did not arrive since the last that did
};

}  // namespace qelvan::fcitx5
