// Types into the application in front where fcitx5 takes the keyboard's text, through fcitx5
// or another route. Where the compositor has no virtual keyboard (KDE Plasma, GNOME): an X11
// application under XWayland (the X11 active window is one) over XTest as on X11, a native one
// through fcitx5. Where it has one (sway): a field fcitx5 has through the compositor's
// input-method protocol through fcitx5, which commits beside the user's composition (the
// virtual keyboard's keys would reach the application only through fcitx5's keyboard grab,
// read by the user's engine as typed keys); anything else (an application that takes no
// input-method text, as Qt 6.4's on sway, or an X11 one) through the virtual keyboard. Ctrl+V of
// text this program put on the clipboard is committed as that text, whole: the native application
// may not see an X11 client's clipboard, and a commit needs no key. Text fcitx5 could not hand
// over is kept on the clipboard.

#include <functional>

#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/wayland/keep_on_clipboard.h"
#include "platform/wayland/own_paste.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::fcitx5 {

namespace {

class Fcitx5KeystrokeSender : public KeystrokeSender {
  public:
    using MakeSender = std::function<std::unique_ptr<KeystrokeSender>()>;
    // otherTakes: whether the other route takes the next send; makeOther makes that route's
    // sender the first time it does.
    Fcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route, MakeSender makeOther,
                          std::function<bool()> otherTakes)
        : route_(std::move(route)),
          makeOther_(std::move(makeOther)),
          otherTakes_(std::move(otherTakes)) {
        route_->onKeep = keepOnClipboard;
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
            route_->type(characters);
            return;
        }
        route_->type(actions);
    }

  private:
    std::shared_ptr<Fcitx5Route> route_;
    MakeSender makeOther_;
    std::unique_ptr<KeystrokeSender> other_;
    std::function<bool()> otherTakes_;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createFcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route) {
    std::shared_ptr<Desktop> x11Desktop = createX11Desktop();
    return std::make_unique<Fcitx5KeystrokeSender>(
        std::move(route), [] { return createX11KeystrokeSender(); },
        [x11Desktop] { return x11Desktop->foregroundWindow() != 0; });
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
