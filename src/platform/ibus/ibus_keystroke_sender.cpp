// Types into the application in front on GNOME and KDE Plasma: an X11 application under
// XWayland (the X11 active window is one) over XTest as on X11, a native one through IBus:
// characters as text, the other keys as keys.
// Ctrl+V of text this program put on the clipboard is committed as that text, whole: the
// native application may not see an X11 client's clipboard, and a commit needs no key.
// Where the compositor has a route of its own for keys, the edit keys (Backspace, Enter, the
// arrows ...) go through it as real keys, so that IBus's engine is never switched for them;
// they keep their order with the text around them: a key waits until IBus has handed over
// the text before it, and text waits a moment after a key (the key reaches the application
// through the user's input method, a longer way than a commit).

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <deque>
#include <utility>

#include "platform/compositor/compositor_input.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::ibus {

namespace {

using Clock = std::chrono::steady_clock;

// How long text waits after a key of the compositor's route; how often a key waiting for
// IBus to finish looks again.
constexpr auto kKeySettle = std::chrono::milliseconds(60);
constexpr auto kIdlePoll = std::chrono::milliseconds(2);

class IbusKeystrokeSender : public KeystrokeSender {
  public:
    IbusKeystrokeSender(std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
                        std::shared_ptr<compositor::CompositorInput> input)
        : route_(std::move(route)),
          x11_(std::move(x11)),
          x11Desktop_(createX11Desktop()),
          input_(std::move(input)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
    }

    // An X11 application in front takes the sequence as on X11.
    bool send(QStringView sequence) override {
        if (x11Desktop_->foregroundWindow() != 0) return x11_->send(sequence);
        return KeystrokeSender::send(sequence);
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        if (auto text = ownPaste(actions)) {
            std::vector<KeyAction> characters;
            for (uint c : text->toUcs4()) characters.push_back(KeyAction::ofCharacter(c));
            queue(false, characters);
            pumpUnlessWaiting();
            return;
        }
        if (!input_ || !input_->usable() || !input_->takesKeys()) {
            handOver(actions);
            return;
        }
        for (const KeyAction& action : actions)
            queue(action.kind == KeyAction::Kind::Named, {action});
        pumpUnlessWaiting();
    }

  private:
    struct Run {
        bool keys = false;  // named keys for the compositor, else for IBus
        std::vector<KeyAction> actions;
    };

    void queue(bool keys, const std::vector<KeyAction>& actions) {
        if (queue_.empty() || queue_.back().keys != keys) queue_.push_back(Run{keys, {}});
        auto& run = queue_.back().actions;
        run.insert(run.end(), actions.begin(), actions.end());
    }

    // Characters go to IBus as text, which leaves the user's engine alone; the rest as keys,
    // in the order given.
    void handOver(const std::vector<KeyAction>& actions) {
        QString text;
        std::vector<KeyAction> keys;
        for (const KeyAction& action : actions) {
            const bool plain = action.kind == KeyAction::Kind::Character &&
                               !(action.modifiers & (ControlModifier | AltModifier));
            if (plain) {
                if (!keys.empty()) route_->forwardKeys(std::exchange(keys, {}));
                text += characterText(action.character);
            } else {
                if (!text.isEmpty()) route_->commitText(std::exchange(text, {}));
                keys.push_back(action);
            }
        }
        if (!keys.empty()) route_->forwardKeys(keys);
        if (!text.isEmpty()) route_->commitText(text);
    }

    // Hands over what may go now; a waiting run goes when the timer says.
    void pumpUnlessWaiting() {
        if (!timer_.isActive()) pump();
    }

    void pump() {
        while (!queue_.empty()) {
            Run& run = queue_.front();
            if (run.keys) {
                if (!route_->idle()) {
                    timer_.start(kIdlePoll);
                    return;
                }
                for (const KeyAction& key : run.actions) input_->pressKey(key.key, key.modifiers);
                lastKey_ = Clock::now();
            } else {
                const auto wait = lastKey_ + kKeySettle - Clock::now();
                if (wait > Clock::duration::zero()) {
                    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
                    return;
                }
                handOver(run.actions);
            }
            queue_.pop_front();
        }
    }

    // The clipboard's text when the actions are Ctrl+V alone and the text is this program's.
    static std::optional<QString> ownPaste(const std::vector<KeyAction>& actions) {
        if (actions.size() != 1 || actions[0].kind != KeyAction::Kind::Character ||
            (actions[0].character != U'v' && actions[0].character != U'V') ||
            actions[0].modifiers != ControlModifier)
            return std::nullopt;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->ownsClipboard()) return std::nullopt;
        return clipboard->text();
    }

    std::shared_ptr<IbusRoute> route_;
    std::unique_ptr<KeystrokeSender> x11_;
    std::unique_ptr<Desktop> x11Desktop_;
    std::shared_ptr<compositor::CompositorInput> input_;
    std::deque<Run> queue_;
    QTimer timer_;
    Clock::time_point lastKey_{};
};

}  // namespace

std::unique_ptr<KeystrokeSender> createIbusKeystrokeSender(
    std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
    std::shared_ptr<compositor::CompositorInput> input) {
    return std::make_unique<IbusKeystrokeSender>(std::move(route), std::move(x11),
                                                 std::move(input));
}

}  // namespace qelvan::ibus
