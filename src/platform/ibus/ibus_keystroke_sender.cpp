// Types into the application in front on GNOME and KDE Plasma: an X11 application under
// XWayland (the X11 active window is one) over XTest as on X11, a native one through IBus:
// characters as text, the other keys as keys.
// Ctrl+V of text this program put on the clipboard is committed as that text, whole: the
// native application may not see an X11 client's clipboard, and a commit needs no key.

#include <QClipboard>
#include <QGuiApplication>
#include <utility>

#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::ibus {

namespace {

class IbusKeystrokeSender : public KeystrokeSender {
  public:
    IbusKeystrokeSender(std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11)
        : route_(std::move(route)), x11_(std::move(x11)), x11Desktop_(createX11Desktop()) {}

    // An X11 application in front takes the sequence as on X11.
    bool send(QStringView sequence) override {
        if (x11Desktop_->foregroundWindow() != 0) return x11_->send(sequence);
        return KeystrokeSender::send(sequence);
    }

  protected:
    // Characters go as text, which leaves the user's engine alone; the rest as keys, in the
    // order given.
    void type(const std::vector<KeyAction>& actions) override {
        if (auto text = ownPaste(actions)) {
            route_->commitText(*text);
            return;
        }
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

    std::shared_ptr<IbusRoute> route_;
    std::unique_ptr<KeystrokeSender> x11_;
    std::unique_ptr<Desktop> x11Desktop_;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createIbusKeystrokeSender(std::shared_ptr<IbusRoute> route,
                                                           std::unique_ptr<KeystrokeSender> x11) {
    return std::make_unique<IbusKeystrokeSender>(std::move(route), std::move(x11));
}

}  // namespace qelvan::ibus
