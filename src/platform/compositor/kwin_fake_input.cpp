// KWin's fake input. The connection stays open as long as the route: KWin makes a device of
// it, and a seat whose only pointer is that device loses its pointer when the connection goes.
// Events from KWin (none for this interface, but the registry's) are read as they come, so
// that the compositor never finds the connection full.

#include "platform/compositor/kwin_fake_input.h"

#include <wayland-client.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace qelvan::compositor {

namespace {

// KWin's own globals, which only KWin offers: a compositor without any of them is not KWin.
bool isKwinGlobal(const char* interface) {
    return std::strncmp(interface, "org_kde_kwin_", 13) == 0 ||
           std::strncmp(interface, "org_kde_plasma_", 15) == 0;
}

class KwinFakeInput final : public CompositorInput {
  public:
    // KWin hands every key, real or fake, to the input method it runs (ibus-wayland, fcitx5).
    bool keysThroughWaylandInputMethod() const override { return true; }

    static std::shared_ptr<KwinFakeInput> connect(FakeInputGrant* grant) {
        std::shared_ptr<KwinFakeInput> self(new KwinFakeInput);
        *grant = FakeInputGrant::NotKwin;
        self->display_ = wl_display_connect(nullptr);
        if (!self->display_) return nullptr;
        self->registry_ = wl_display_get_registry(self->display_);
        static const wl_registry_listener listener = {&KwinFakeInput::onGlobal,
                                                      [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(self->registry_, &listener, self.get());
        if (wl_display_roundtrip(self->display_) < 0) return nullptr;
        if (!self->fakeInput_) {
            if (self->kwin_) *grant = FakeInputGrant::NotGranted;
            return nullptr;
        }
        *grant = FakeInputGrant::Granted;
        // KWin takes events from the device only once it has said who it is.
        org_kde_kwin_fake_input_authenticate(self->fakeInput_, "Qelvan",
                                             "on-screen keyboard: edit keys and pointer");
        wl_display_flush(self->display_);
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            self->notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(self->display_),
                                                                QSocketNotifier::Read);
            QObject::connect(self->notifier_.get(), &QSocketNotifier::activated,
                             [raw = self.get()] { raw->read(); });
        }
        return self;
    }

    ~KwinFakeInput() override {
        notifier_.reset();
        if (fakeInput_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(fakeInput_));
        if (registry_) wl_registry_destroy(registry_);
        if (display_) {
            // What was sent reaches KWin before the device goes (bounded: KWin answers at once,
            // a gone compositor with an error).
            if (wl_display_get_error(display_) == 0) wl_display_roundtrip(display_);
            wl_display_disconnect(display_);
        }
    }

    void pressKey(NamedKey key, unsigned modifiers) override {
        if (!usable()) return;
        const std::vector<unsigned> held = evdevModifiers(modifiers);
        for (unsigned code : held) org_kde_kwin_fake_input_keyboard_key(fakeInput_, code, 1);
        const unsigned code = evdevCode(key);
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, code, 1);
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, code, 0);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            org_kde_kwin_fake_input_keyboard_key(fakeInput_, *it, 0);
        wl_display_flush(display_);
    }

    void movePointer(int x, int y, int, int) override {
        if (!usable()) return;
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        wl_display_flush(display_);
    }

    bool usable() const override {
        return display_ && fakeInput_ && wl_display_get_error(display_) == 0;
    }

  private:
    KwinFakeInput() = default;

    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version) {
        auto* self = static_cast<KwinFakeInput*>(data);
        if (isKwinGlobal(interface)) self->kwin_ = true;
        // Version 4 has the keys; later versions add nothing needed here.
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4 &&
            !self->fakeInput_)
            self->fakeInput_ = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }

    void read() {
        if (!usable()) {
            if (notifier_) notifier_->setEnabled(false);
            return;
        }
        if (wl_display_dispatch(display_) < 0 && notifier_) notifier_->setEnabled(false);
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    bool kwin_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

std::shared_ptr<CompositorInput> connectKwinFakeInput(FakeInputGrant* grant) {
    return KwinFakeInput::connect(grant);
}

}  // namespace qelvan::compositor
