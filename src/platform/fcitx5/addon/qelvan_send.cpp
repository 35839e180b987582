// The keyboard's fcitx5 addon: an object on fcitx5's own D-Bus connection (the name
// org.fcitx.Fcitx5) through which the keyboard commits text, forwards keys and deletes
// before the cursor in the input context that has the focus, so that it types into native
// applications beside the user's own input method without switching it. fcitx5 offers no
// such call of its own.

#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/objectvtable.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/key.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontext.h>
#include <fcitx/instance.h>
#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dbus_public.h"
#include "wayland_public.h"

namespace qelvan {

namespace {

constexpr char kObjectPath[] = "/io/github/qelvan/Send";
constexpr char kInterface[] = "io.github.qelvan.Fcitx5Send1";

class SendObject : public fcitx::dbus::ObjectVTable<SendObject> {
  public:
    SendObject(fcitx::Instance* instance, std::map<std::string, wl_display*>* displays)
        : instance_(instance), displays_(displays) {}

    // Each returns whether a focused input context took it.
    bool commitString(const std::string& text) {
        fcitx::InputContext* ic = focused();
        if (!ic) return false;
        ic->commitString(text);
        flush();
        return true;
    }
    // keysym, X key code (gnome-shell drops a key without one) and modifier states; pressed
    // and released.
    bool forwardKey(uint32_t keysym, uint32_t keycode, uint32_t states) {
        fcitx::InputContext* ic = focused();
        if (!ic) return false;
        const fcitx::Key key{fcitx::KeySym(keysym), fcitx::KeyStates(states), int(keycode)};
        // GTK 4's fcitx module (the D-Bus frontend) drops forwarded keys (GTK 4 cannot replay
        // them), and takes the deletions BackSpace and Delete stand for.
        if (ic->frontend() == std::string("dbus") &&
            (key.check(FcitxKey_BackSpace) || key.check(FcitxKey_Delete))) {
            ic->deleteSurroundingText(key.check(FcitxKey_BackSpace) ? -1 : 0, 1);
            flush();
            return true;
        }
        ic->forwardKey(key, false);
        ic->forwardKey(key, true);
        flush();
        return true;
    }
    bool deleteBefore(uint32_t count) {
        fcitx::InputContext* ic = focused();
        if (!ic) return false;
        ic->deleteSurroundingText(-int(count), count);
        flush();
        return true;
    }
    // The frontend of the focused input context ("wayland", "dbus", "ibus", "xim"), empty
    // when none has the focus.
    std::string focusedFrontend() {
        fcitx::InputContext* ic = focused();
        return ic ? ic->frontend() : std::string();
    }

    // Whether the focused input context is a password or other sensitive field.
    bool focusedIsSecret() {
        fcitx::InputContext* ic = focused();
        if (!ic) return false;
        const fcitx::CapabilityFlags flags = ic->capabilityFlags();
        return flags.test(fcitx::CapabilityFlag::Password) ||
               flags.test(fcitx::CapabilityFlag::Sensitive);
    }

  private:
    fcitx::InputContext* focused() {
        fcitx::InputContext* ic = instance_->mostRecentInputContext();
        return ic && ic->hasFocus() ? ic : nullptr;
    }
    // fcitx5's Wayland frontend flushes its connection only after a real key: without this
    // the text would wait for the user's next key.
    void flush() {
        for (const auto& [name, display] : *displays_) wl_display_flush(display);
    }

    fcitx::Instance* instance_;
    std::map<std::string, wl_display*>* displays_;

    FCITX_OBJECT_VTABLE_METHOD(commitString, "CommitString", "s", "b");
    FCITX_OBJECT_VTABLE_METHOD(forwardKey, "ForwardKey", "uuu", "b");
    FCITX_OBJECT_VTABLE_METHOD(deleteBefore, "DeleteBefore", "u", "b");
    FCITX_OBJECT_VTABLE_METHOD(focusedFrontend, "FocusedFrontend", "", "s");
    FCITX_OBJECT_VTABLE_METHOD(focusedIsSecret, "FocusedIsSecret", "", "b");
};

class QelvanSend : public fcitx::AddonInstance {
  public:
    explicit QelvanSend(fcitx::Instance* instance);

  private:
    fcitx::Instance* instance_;
    FCITX_ADDON_DEPENDENCY_LOADER(dbus, instance_->addonManager())
    FCITX_ADDON_DEPENDENCY_LOADER(wayland, instance_->addonManager())
    std::map<std::string, wl_display*> displays_;
    SendObject object_;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionCreated>> created_;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionClosed>> closed_;
};

QelvanSend::QelvanSend(fcitx::Instance* instance)
    : instance_(instance), object_(instance, &displays_) {
    if (fcitx::AddonInstance* waylandModule = wayland()) {
        created_ = waylandModule->call<fcitx::IWaylandModule::addConnectionCreatedCallback>(
            [this](const std::string& name, wl_display* display, fcitx::FocusGroup*) {
                displays_[name] = display;
            });
        closed_ = waylandModule->call<fcitx::IWaylandModule::addConnectionClosedCallback>(
            [this](const std::string& name, wl_display*) { displays_.erase(name); });
    }
    if (fcitx::AddonInstance* dbusModule = dbus())
        dbusModule->call<fcitx::IDBusModule::bus>()->addObjectVTable(kObjectPath, kInterface,
                                                                     object_);
}

class QelvanSendFactory : public fcitx::AddonFactory {
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
        return new QelvanSend(manager->instance());
    }
};

}  // namespace

}  // namespace qelvan

FCITX_ADDON_FACTORY(qelvan::QelvanSendFactory)
