// Typing through the compositor's virtual keyboard (zwp_virtual_keyboard_v1), on one keyboard
// that lives as long as the program, with a keymap of the program's own: the named keys, the
// modifiers and ASCII at fixed places, every other character bound to a slot of the keymap for
// the batch that types it. A new keymap is followed by a roundtrip before its keys: X11
// applications under XWayland must have it before the first key. The seat's own keyboards
// bring their keymap back with their next key.
//
// Ctrl+V of text this program put on the clipboard is typed as that text: the keyboard's
// windows are X11 windows, and on sway 1.7 the text an X11 client puts on the clipboard does
// not reach the Wayland applications that paste it (they receive nothing).

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QtGlobal>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/shared/own_paste.h"
#include "platform/wayland/virtual_keymap.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace qelvan::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// How long a slot keeps its symbol after its key was pressed, before a keymap may change it:
// X11 clients look a key up when they handle it, with the keymap they have then.
constexpr auto kSlotHold = std::chrono::milliseconds(40);
// Keys sent between flushes: the connection's buffer must never fill up.
constexpr int kKeysPerFlush = 16;

constexpr std::uint32_t kKeymapFormatXkbV1 = 1;
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;
// The real modifiers' bits in every XKB keymap.
constexpr std::uint32_t kShiftMask = 1u << 0;
constexpr std::uint32_t kControlMask = 1u << 2;
constexpr std::uint32_t kMod1Mask = 1u << 3;

std::uint32_t timestamp() {
    return std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

class WaylandKeystrokeSender : public KeystrokeSender {
  public:
    explicit WaylandKeystrokeSender(std::shared_ptr<WaylandSession> session)
        : session_(std::move(session)), keyboard_(session_->keyboard()) {
        if (!keyboard_ || !uploadKeymap())
            qWarning(
                "qelvan: the compositor's virtual keyboard is not usable; keys will not "
                "be typed");
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        if (!keyboard_ || !session_->alive()) return;
        if (auto text = ownPaste(actions)) return typeKeys(*text);
        typeKeys(actions);
    }

  private:
    // The keys that type the clipboard's text when actions are Ctrl+V alone and the text is
    // this program's own.
    static std::optional<std::vector<KeyAction>> ownPaste(const std::vector<KeyAction>& actions) {
        const std::optional<QString> pasted = ownClipboardPaste(actions);
        if (!pasted) return std::nullopt;
        std::vector<KeyAction> keys;
        const QString& text = *pasted;
        const QList<uint> points = text.toUcs4();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const char32_t c = points[i];
            if (c == U'\r' && i + 1 < points.size() && points[i + 1] == U'\n') continue;
            if (c == U'\n' || c == U'\r')
                keys.push_back(KeyAction::ofKey(NamedKey::Enter));
            else if (c == U'\t')
                keys.push_back(KeyAction::ofKey(NamedKey::Tab));
            else
                keys.push_back(KeyAction::ofCharacter(c));
        }
        return keys;
    }

    void typeKeys(const std::vector<KeyAction>& actions) {
        session_->pump();
        int sinceFlush = 0;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const KeyAction& action = actions[i];
            std::uint32_t code = 0;
            bool shift = action.modifiers & ShiftModifier;
            bool slotted = false;
            if (action.kind == KeyAction::Kind::Named) {
                code = keymap_.codeOf(action.key);
            } else if (action.character == 0x1b) {
                code = keymap_.codeOf(NamedKey::Escape);
            } else if (action.character == 0x7f) {
                code = keymap_.codeOf(NamedKey::Delete);
            } else if (!VirtualKeymap::typable(action.character)) {
                continue;
            } else if (auto place = keymap_.fixedPlace(action.character)) {
                code = place->code;
                shift = shift || place->shifted;
            } else {
                auto slot = keymap_.slotHolding(action.character);
                if (!slot) {
                    if (auto lastPressed = keymap_.bindUpcoming(actions, i)) {
                        session_->flush();
                        std::this_thread::sleep_until(*lastPressed + kSlotHold);
                        if (!uploadKeymap()) return;
                    }
                    slot = keymap_.slotHolding(action.character);
                }
                if (!slot) continue;
                code = *slot;
                slotted = true;
            }
            std::uint32_t mask = 0;
            if (shift) mask |= kShiftMask;
            if (action.modifiers & ControlModifier) mask |= kControlMask;
            if (action.modifiers & AltModifier) mask |= kMod1Mask;
            const std::uint32_t time = timestamp();
            if (mask) zwp_virtual_keyboard_v1_modifiers(keyboard_, mask, 0, 0, 0);
            zwp_virtual_keyboard_v1_key(keyboard_, time, code, kPressed);
            zwp_virtual_keyboard_v1_key(keyboard_, time, code, kReleased);
            if (mask) zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
            if (slotted) keymap_.pressed(action.character, Clock::now());
            if (++sinceFlush == kKeysPerFlush) {
                sinceFlush = 0;
                if (!session_->flush()) return;
            }
        }
        session_->flush();
        session_->keysSent();
    }

    // Hands the keymap to the compositor in a sealed memory file, and waits until every
    // client has been sent it.
    bool uploadKeymap() {
        const std::string text = keymap_.text();
        const int fd = memfd_create("qelvan-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0) return false;
        const std::size_t size = text.size() + 1;  // with its terminating NUL
        bool written = true;
        for (std::size_t done = 0; done < size && written;) {
            const ssize_t n = write(fd, text.c_str() + done, size - done);
            written = n > 0;
            if (written) done += std::size_t(n);
        }
        if (written) {
            fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
            zwp_virtual_keyboard_v1_keymap(keyboard_, kKeymapFormatXkbV1, fd, std::uint32_t(size));
        }
        close(fd);
        return written && session_->roundtrip();
    }

    std::shared_ptr<WaylandSession> session_;
    zwp_virtual_keyboard_v1* keyboard_;
    VirtualKeymap keymap_;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createWaylandKeystrokeSender(
    std::shared_ptr<WaylandSession> session) {
    return std::make_unique<WaylandKeystrokeSender>(std::move(session));
}

}  // namespace qelvan::wayland
