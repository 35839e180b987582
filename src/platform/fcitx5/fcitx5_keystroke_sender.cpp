// Types into the application in front where fcitx5 takes the keyboard's text: an X11
// application under XWayland (the X11 active window is one) over XTest as on X11, a native one
// through fcitx5. Ctrl+V of text this program put on the clipboard is committed as that text,
// whole: the native application may not see an X11 client's clipboard, and a commit needs no
// key.

#include <QClipboard>
#include <QGuiApplication>

#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::fcitx5 {

namespace {

class Fcitx5KeystrokeSender : public KeystrokeSender {
  public:
    Fcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route, std::unique_ptr<KeystrokeSender> x11)
        : route_(std::move(route)), x11_(std::move(x11)), x11Desktop_(createX11Desktop()) {}

    bool send(QStringView sequence) override {
        if (x11Desktop_->foregroundWindow() != 0) return x11_->send(sequence);
        return KeystrokeSender::send(sequence);
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        if (auto text = ownPaste(actions)) {
            std::vector<KeyAction> characters;
            for (uint c : text->toUcs4()) characters.push_back(KeyAction::ofCharacter(c));
            route_->type(characters);
            return;
        }
        route_->type(actions);
    }

  private:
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

    std::shared_ptr<Fcitx5Route> route_;
    std::unique_ptr<KeystrokeSender> x11_;
    std::unique_ptr<Desktop> x11Desktop_;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createFcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route,
                                                             std::unique_ptr<KeystrokeSender> x11) {
    return std::make_unique<Fcitx5KeystrokeSender>(std::move(route), std::move(x11));
}

}  // namespace qelvan::fcitx5
