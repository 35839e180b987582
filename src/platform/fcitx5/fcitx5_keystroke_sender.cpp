// Types into the application in front where fcitx5 takes the keyboard's text, through fcitx5
// or another route. Where the compositor has no virtual keyboard (KDE Plasma, GNOME): an X11
// application under XWayland (the X11 active window is one) over XTest as on X11, a native one
// through fcitx5, but where fcitx5's forwarding does not reach the field (GTK 4's own fcitx
// module) its edit keys through the compositor's route, in order with the text around them.
// Where it has one (sway): a field fcitx5 has through the compositor's
// input-method protocol through fcitx5, which commits beside the user's composition (the
// virtual keyboard's keys would reach the application only through fcitx5's keyboard grab,
// read by the user's engine as typed keys); anything else (an application that takes no
// input-method text, as Qt 6.4's on sway, or an X11 one) through the virtual keyboard. Ctrl+V of
// text this program put on the clipboard is committed as that text, whole: the native application
// may not see an X11 client's clipboard, and a commit needs no key. Text fcitx5 could not hand
// over is kept on the clipboard.

#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>

#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/shared/compositor_input.h"
#include "platform/shared/keep_on_clipboard.h"
#include "platform/shared/own_paste.h"
#include "platform/shared/x11_fallback.h"

namespace qelvan::fcitx5 {

namespace {

using Clock = std::chrono::steady_clock;

// How long what goes through fcitx5 waits after a key of the compositor's route (the key takes
// the longer way, through the application's own input method module); how often a key waiting
// for fcitx5 to answer what went before looks again.
constexpr auto kKeySettle = std::chrono::milliseconds(60);
constexpr auto kIdlePoll = std::chrono::milliseconds(2);

bool hasNamedKey(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions)
        if (action.kind == KeyAction::Kind::Named) return true;
    return false;
}

class Fcitx5KeystrokeSender : public KeystrokeSender {
  public:
    using MakeSender = std::function<std::unique_ptr<KeystrokeSender>()>;
    // otherTakes: whether the other route takes the next send; makeOther makes that route's
    // sender the first time it does. keys: the compositor's route for the edit keys where
    // fcitx5's forwarding does not reach (may be null).
    Fcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route, MakeSender makeOther,
                          std::function<bool()> otherTakes,
                          std::shared_ptr<compositor::CompositorInput> keys = nullptr)
        : route_(std::move(route)),
          makeOther_(std::move(makeOther)),
          otherTakes_(std::move(otherTakes)),
          keys_(std::move(keys)) {
        route_->onKeep = keepOnClipboard;
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
    }

    bool send(QStringView sequence) override {
        if (otherTakes_()) {
            if (!other_) other_ = makeOther_();
            return other_->send(sequence);
        }
        return KeystrokeSender::send(sequence);
    }
    bool typesIntoSecretField() override {
        if (otherTakes_()) return other_ && other_->typesIntoSecretField();
        return route_->focusedIsSecret();
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        if (auto text = ownClipboardPaste(actions)) {
            std::vector<KeyAction> characters;
            for (uint c : text->toUcs4()) characters.push_back(KeyAction::ofCharacter(c));
            queue(false, characters);
        } else if (hasNamedKey(actions) && keysThroughCompositor()) {
            for (const KeyAction& action : actions)
                queue(action.kind == KeyAction::Kind::Named, {action});
        } else {
            queue(false, actions);
        }
        if (!timer_.isActive()) pump();
    }

  private:
    struct Run {
        bool keys = false;  // named keys for the compositor, else actions for fcitx5
        std::vector<KeyAction> actions;
    };

    // GTK 4's own fcitx module (fcitx5's D-Bus frontend) drops forwarded keys: there the edit
    // keys go as real keys through the compositor, which reach it as the real keyboard's do.
    bool keysThroughCompositor() {
        return keys_ && keys_->usable() && route_->focusedFrontend() == QLatin1String("dbus");
    }

    void queue(bool keys, const std::vector<KeyAction>& actions) {
        if (queue_.empty() || queue_.back().keys != keys) queue_.push_back(Run{keys, {}});
        auto& run = queue_.back().actions;
        run.insert(run.end(), actions.begin(), actions.end());
    }

    // Hands over what may go now, in order: a key waits until fcitx5 has answered what went
    // before it, and what follows a key waits until the compositor has it and a moment more.
    void pump() {
        while (!queue_.empty()) {
            Run& run = queue_.front();
            if (run.keys && !keys_->usable()) {
                route_->type(
                    run.actions);  // the compositor closed its route: fcitx5's is next best
            } else if (run.keys) {
                if (!route_->idle()) {
                    timer_.start(kIdlePoll);
                    return;
                }
                for (const KeyAction& key : run.actions) keys_->pressKey(key.key, key.modifiers);
                lastKey_ = Clock::now();
            } else {
                if (keys_ && !keys_->idle()) {
                    lastKey_ = Clock::now();
                    timer_.start(kIdlePoll);
                    return;
                }
                const auto wait = lastKey_ + kKeySettle - Clock::now();
                if (wait > Clock::duration::zero()) {
                    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
                    return;
                }
                route_->type(run.actions);
            }
            queue_.pop_front();
        }
    }

    std::shared_ptr<Fcitx5Route> route_;
    MakeSender makeOther_;
    std::unique_ptr<KeystrokeSender> other_;
    std::function<bool()> otherTakes_;
    std::shared_ptr<compositor::CompositorInput> keys_;
    std::deque<Run> queue_;
    QTimer timer_;
    Clock::time_point lastKey_{};
};

}  // namespace

std::unique_ptr<KeystrokeSender> createFcitx5KeystrokeSender(
    std::shared_ptr<Fcitx5Route> route, std::shared_ptr<compositor::CompositorInput> keys) {
    std::shared_ptr<Desktop> x11Desktop = createX11Desktop();
    return std::make_unique<Fcitx5KeystrokeSender>(
        std::move(route), [] { return createX11KeystrokeSender(); },
        [x11Desktop] { return x11Desktop->foregroundWindow() != 0; }, std::move(keys));
}

std::unique_ptr<KeystrokeSender> createFcitx5BesideVirtualKeyboardSender(
    std::shared_ptr<Fcitx5Route> route,
    std::function<std::unique_ptr<KeystrokeSender>()> makeVirtualKeyboard) {
    Fcitx5Route* asked = route.get();
    return std::make_unique<Fcitx5KeystrokeSender>(
        std::move(route), std::move(makeVirtualKeyboard), [asked] {
            // While sends are on their way through fcitx5 the next one follows them there.
            return asked->idle() && !asked->focusedFrontend().startsWith(QLatin1String("wayland"));
        });
}

}  // namespace qelvan::fcitx5
