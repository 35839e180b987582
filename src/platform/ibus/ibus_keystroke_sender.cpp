// Types into the application in front on GNOME and KDE Plasma: an X11 application under
// XWayland (the X11 active window is one) over XTest as on X11, a native one with characters
// as text through IBus and the edit keys (Backspace, Enter, the arrows ...) as real keys through
// the compositor's own route, so that IBus's engine is never switched. Keys keep their order
// with the text around them: a key waits until IBus has handed over the text before it, and
// text waits a moment after a key (the key reaches the application through the user's input
// method, a longer way than a commit). Without a route for keys (none granted, or the
// compositor refused its session) they are dropped and the user is told once; text still goes.
// So are keys that the user's engine would read as other keys (an old IBus's Wayland frontend,
// see IbusRoute::waylandFrontendMisreadsKeys): a Backspace typed as a bopomofo is worse than
// none.
// Text IBus could not hand over (it restarted, or ended) is kept on the clipboard.
// Shortcuts of characters (Ctrl or Alt with a letter) have no way into a native application.
// Ctrl+V of text this program put on the clipboard is committed as that text, whole: the
// native application may not see an X11 client's clipboard, and a commit needs no key.

#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <utility>

#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/shared/compositor_input.h"
#include "platform/shared/keep_on_clipboard.h"
#include "platform/shared/own_paste.h"
#include "platform/shared/x11_fallback.h"

namespace qelvan::ibus {

namespace {

using Clock = std::chrono::steady_clock;

// How long text waits after a key of the compositor's route; how often a key waiting for
// IBus to finish looks again.
constexpr auto kKeySettle = std::chrono::milliseconds(60);
constexpr auto kIdlePoll = std::chrono::milliseconds(2);

const char kMisreadKeysNotice[] =
    "這一版 IBus（1.5.32 以前）的 Wayland 前端交給輸入法的鍵碼多了 8，目前的輸入法（例如新酷音）"
    "會把每個鍵讀成別的鍵（退格讀成「ㄧ」），實體鍵盤的鍵也一樣。所以 Qelvan 的編輯鍵"
    "（退格、Enter、方向鍵等）沒有送出，文字照常送達。請更新 IBus，或改用 fcitx5。\n\n"
    "This IBus (older than 1.5.32) hands its engines key codes 8 too high through its Wayland "
    "frontend, so the current engine (chewing, for one) reads every key, the real keyboard's "
    "too, as another (Backspace as a bopomofo). So Qelvan's edit keys (Backspace, Enter, the "
    "arrows...) were not sent; text still arrives. Update IBus, or use fcitx5.";

class IbusKeystrokeSender : public KeystrokeSender {
  public:
    IbusKeystrokeSender(std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
                        std::shared_ptr<compositor::CompositorInput> input, QString keysNotice)
        : route_(std::move(route)),
          x11_(std::move(x11)),
          x11Desktop_(createX11Desktop()),
          input_(std::move(input)),
          keysNotice_(std::move(keysNotice)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
        route_->onKeep = keepOnClipboard;
    }

    // An X11 application in front takes the sequence as on X11.
    bool send(QStringView sequence) override {
        if (x11Desktop_->foregroundWindow() != 0) return x11_->send(sequence);
        return KeystrokeSender::send(sequence);
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        if (auto text = ownClipboardPaste(actions)) {
            queue(false, text->toUcs4());
        } else {
            for (const KeyAction& action : actions) {
                if (action.kind == KeyAction::Kind::Named)
                    queue(true, {action});
                else if (action.modifiers & (ControlModifier | AltModifier))
                    dropShortcut(action);
                else
                    queue(false, {action});
            }
        }
        pumpUnlessWaiting();
    }

  private:
    struct Run {
        bool keys = false;  // named keys for the compositor, else characters for IBus
        std::vector<KeyAction> actions;
    };

    void queue(bool keys, const std::vector<KeyAction>& actions) {
        if (queue_.empty() || queue_.back().keys != keys) queue_.push_back(Run{keys, {}});
        auto& run = queue_.back().actions;
        run.insert(run.end(), actions.begin(), actions.end());
    }
    void queue(bool keys, const QList<uint>& characters) {
        std::vector<KeyAction> actions;
        for (uint c : characters) actions.push_back(KeyAction::ofCharacter(c));
        queue(keys, actions);
    }

    // Hands over what may go now; a waiting run goes when the timer says.
    void pumpUnlessWaiting() {
        if (!timer_.isActive()) pump();
    }

    void pump() {
        while (!queue_.empty()) {
            Run& run = queue_.front();
            if (run.keys && (!input_ || !input_->usable())) {
                dropKeys(run.actions, keysNotice_, &keysTold_);
            } else if (run.keys && input_->keysThroughWaylandInputMethod() &&
                       route_->waylandFrontendMisreadsKeys()) {
                dropKeys(run.actions, QString::fromUtf8(kMisreadKeysNotice), &misreadTold_);
            } else if (run.keys) {
                if (!route_->idle()) {
                    timer_.start(kIdlePoll);
                    return;
                }
                for (const KeyAction& key : run.actions) input_->pressKey(key.key, key.modifiers);
                lastKey_ = Clock::now();
            } else {
                // A key is on its way until the compositor has taken it (a route may start a
                // session first): the settling time counts from then.
                if (input_ && !input_->idle()) {
                    lastKey_ = Clock::now();
                    timer_.start(kIdlePoll);
                    return;
                }
                const auto wait = lastKey_ + kKeySettle - Clock::now();
                if (wait > Clock::duration::zero()) {
                    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
                    return;
                }
                QString text;
                for (const KeyAction& action : run.actions) text += characterText(action.character);
                route_->commitText(text);
            }
            queue_.pop_front();
        }
    }

    // Keys that cannot go: the user hears once why (unless told at the start).
    void dropKeys(const std::vector<KeyAction>& keys, const QString& notice, bool* told) {
        qWarning("qelvan: edit keys not sent: %s", qPrintable(describeKeyActions(keys)));
        if (*told || notice.isEmpty()) return;
        *told = true;
        qWarning("qelvan: %s", qPrintable(notice.section(QStringLiteral("\n\n"), 1)));
        if (route_->onNotice) route_->onNotice(notice);
    }

    static void dropShortcut(const KeyAction& action) {
        qWarning("qelvan: a shortcut of characters does not reach a native application: %s",
                 qPrintable(describeKeyActions({action})));
    }

    std::shared_ptr<IbusRoute> route_;
    std::unique_ptr<KeystrokeSender> x11_;
    std::unique_ptr<Desktop> x11Desktop_;
    std::shared_ptr<compositor::CompositorInput> input_;
    QString keysNotice_;
    bool keysTold_ = false;
    bool misreadTold_ = false;
    std::deque<Run> queue_;
    QTimer timer_;
    Clock::time_point lastKey_{};
};

}  // namespace

std::unique_ptr<KeystrokeSender> createIbusKeystrokeSender(
    std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
    std::shared_ptr<compositor::CompositorInput> input, QString keysNotice) {
    return std::make_unique<IbusKeystrokeSender>(std::move(route), std::move(x11), std::move(input),
                                                 std::move(keysNotice));
}

}  // namespace qelvan::ibus
