#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/key_sequence.h"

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
// application handles the key first. Every call forbids starting fcitx5. Used from the main thread.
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

    // Called once for each kind of trouble the user should hear of, with the text to show.
    std::function<void(const QString&)> onNotice;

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
    enum class Trouble { NothingTakesText, NoAnswer };

    void handOver();
    void call(const QString& method, const QVariantList& arguments);
    void answered(bool taken, bool failed);
    void notice(Trouble kind);

    QDBusConnection bus_;
    std::deque<Item> queue_;
    int inFlight_ = 0;
    bool settling_ = false;
    std::chrono::steady_clock::time_point lastKey_;
    std::set<Trouble> told_;
};

}  // namespace qelvan::fcitx5
