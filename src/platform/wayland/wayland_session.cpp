/*
 * Keeps one connection to the Wayland compositor and turns its events into state that callers can
 * query. connect binds the globals it knows, and the toplevel listeners then update toplevels_ as
 * events are dispatched, by pump without blocking or by waitForEvents with a timeout. roundtrip
 * and activateToplevel build on these to wait for an answer. Queries such as activatedToplevel
 * show the state as last dispatched, so a caller that needs the latest news pumps first. An error
 * on the connection is final: alive stays false, and pump, flush and roundtrip do no more work.
 */
#include "platform/wayland/wayland_session.h"

#include <poll.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace qelvan::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds roundtrip and flush alike. connect makes two roundtrips, so a compositor that answers
// slowly can hold it for about 4 seconds.
constexpr auto kRoundtripTimeout = std::chrono::milliseconds(2000);

}  // namespace

// The weak pointer lets the session end with its last user, after which a later call connects
// anew. The lock is held while connecting, so threads that call at the same time get the same
// session.
std::shared_ptr<WaylandSession> WaylandSession::shared() {
    static std::mutex mutex;
    static std::weak_ptr<WaylandSession> current;
    static bool failed = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto session = current.lock()) return session;
    // A failed connection is not tried again, which spares later callers the timeouts. Absent
    // environment variables do not count as a failure and are looked at on each call.
    if (failed) return nullptr;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if ((!name || !*name) && (!socket || !*socket)) return nullptr;
    std::shared_ptr<WaylandSession> session(new WaylandSession);
    if (!session->connect()) {
        failed = true;
        return nullptr;
    }
    current = session;
    return session;
}

bool WaylandSession::connect() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return false;
    registry_ = wl_display_get_registry(display_);
    // Static because libwayland keeps the pointer to the listener, not a copy; the other listeners
    // here are static for the same reason.
    static const wl_registry_listener listener = {&WaylandSession::onGlobal,
                                                  &WaylandSession::onGlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then the toplevels the manager announces when bound.
    if (!roundtrip() || !roundtrip()) return false;
    // A socket notifier needs the event loop of its thread. When connected from another thread, or
    // without an application, events are read only when a method pumps or waits.
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { pump(); });
    }
    return true;
}

WaylandSession::~WaylandSession() {
    if (!display_) return;
    delete notifier_;
    // Leaves at least 200 ms between lastKeys_ and the removal of the keyboard; returns at once
    // when that time has passed.
    std::this_thread::sleep_until(lastKeys_ + std::chrono::milliseconds(200));
    for (auto& t : toplevels_)
        if (t->handle) zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (pointer_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(pointer_));
    // The compositor answers with the finished event, which the roundtrip below may dispatch.
    // onToplevelsFinished then destroys the manager and clears the pointer, so the later destroy
    // is for the case where no answer came.
    if (toplevelManager_) zwlr_foreign_toplevel_manager_v1_stop(toplevelManager_);
    wl_display_flush(display_);
    // The keyboard's last keys and its removal reach the compositor before the socket closes.
    roundtrip();
    if (toplevelManager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(toplevelManager_));
    if (keyboardManager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboardManager_));
    if (pointerManager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(pointerManager_));
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void WaylandSession::onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                              const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandSession*>(data);
    auto bind = [&](const wl_interface* iface, std::uint32_t highest) {
        // With highest at 1, a manager offered at version 3 is still bound at version 1. Raising
        // it can bring events for which the listeners have no function, so extend them first.
        return wl_registry_bind(registry, name, iface, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
        self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        self->keyboardManager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        self->toplevelManager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            bind(&zwlr_foreign_toplevel_manager_v1_interface, 1));
        // Added before control returns to the dispatcher, so that no toplevel is announced while
        // nobody listens.
        static const zwlr_foreign_toplevel_manager_v1_listener listener = {
            &WaylandSession::onToplevel, &WaylandSession::onToplevelsFinished};
        zwlr_foreign_toplevel_manager_v1_add_listener(self->toplevelManager_, &listener, self);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        self->pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

// Does nothing, but must exist: libwayland aborts when an event meets a null listener entry.
void WaylandSession::onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void WaylandSession::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandSession*>(data);
    // On the heap, because the listener keeps its address, which must not move when toplevels_
    // grows.
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    // The counter is not reset, so the id of a closed toplevel does not pass to a new one. The tag
    // also keeps ids from being 0, which activatedToplevel returns for none.
    toplevel->id = kToplevelTag | self->nextToplevel_++;
    toplevel->session = self;
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        // title
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
            static_cast<Toplevel*>(data)->title = title ? title : "";
        },
        // app_id
        [](void*, zwlr_foreign_toplevel_handle_v1*, const char*) {},
        // output_enter, output_leave
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        // state: the states that hold from the next done on
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            auto* t = static_cast<Toplevel*>(data);
            // The array lists only the states that hold, so activation is lost by being absent
            // from it. Its size is in bytes: 8 means two states.
            t->pendingActivated = false;
            const auto* values = static_cast<const std::uint32_t*>(states->data);
            for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
                if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
                    t->pendingActivated = true;
        },
        // done
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* t = static_cast<Toplevel*>(data);
            // Only the change from inactive to active calls onActivation; a done event that
            // repeats the state does not. The callback runs in the middle of dispatching, after
            // activated is up to date.
            const bool activatedNow = t->pendingActivated && !t->activated;
            t->activated = t->pendingActivated;
            if (activatedNow && t->session->onActivation) t->session->onActivation();
        },
        // closed
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* t = static_cast<Toplevel*>(data);
            // Only marked here; the handle and its entry go at the end of the next pump. Until
            // then the lookups skip it by this flag.
            t->closed = true;
            t->activated = false;
        },
    };
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
    self->toplevels_.push_back(std::move(toplevel));
}

void WaylandSession::onToplevelsFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    auto* self = static_cast<WaylandSession*>(data);
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager));
    // Cleared so that the destructor does not destroy the proxy twice; missingGlobals reports the
    // manager as missing from then on.
    if (self->toplevelManager_ == manager) self->toplevelManager_ = nullptr;
}

// Empty when the three required globals are bound. The pointer manager is not listed, since
// movePointer simply does nothing without it.
std::string WaylandSession::missingGlobals() const {
    std::string missing;
    auto add = [&missing](bool present, const char* name) {
        if (present) return;
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    add(seat_, "wl_seat");
    add(keyboardManager_, "zwp_virtual_keyboard_manager_v1");
    add(toplevelManager_, "zwlr_foreign_toplevel_manager_v1");
    return missing;
}

bool WaylandSession::alive() const {
    return display_ && wl_display_get_error(display_) == 0;
}

// prepare_read refuses while events are queued, hence the loop that dispatches them first. Once it
// succeeds, the read must be either carried out or cancelled, or other threads reading this
// display would wait for it.
void WaylandSession::pump() {
    if (!alive()) {
        // The socket of a broken connection stays readable, and the notifier would fire without
        // end.
        if (notifier_) notifier_->setEnabled(false);
        return;
    }
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
    struct pollfd pfd = {wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&pfd, 1, 0) > 0)
        wl_display_read_events(display_);
    else
        wl_display_cancel_read(display_);
    wl_display_dispatch_pending(display_);
    // Closed toplevels are forgotten once their events are handled.
    std::erase_if(toplevels_, [](const std::unique_ptr<Toplevel>& t) {
        if (!t->closed) return false;
        zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
        return true;
    });
}

// Returns true when the socket became readable and the connection still works. False does not
// prove that nothing happened: the first loop may have run handlers, so callers check their own
// condition again. Unlike pump it erases no toplevels.
bool WaylandSession::waitForEvents(std::chrono::milliseconds timeout) {
    if (!alive()) return false;
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
    struct pollfd pfd = {wl_display_get_fd(display_), POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&pfd, 1, int(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    wl_display_dispatch_pending(display_);
    return ready > 0 && alive();
}

bool WaylandSession::roundtrip() {
    if (!alive()) return false;
    // wl_display_roundtrip could wait for ever on a compositor that hangs: a sync callback
    // waited for with a deadline instead.
    bool done = false;
    // The compositor handles requests in order, so its answer means that the requests sent earlier
    // have been handled too.
    wl_callback* callback = wl_display_sync(display_);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &done);
    const auto deadline = Clock::now() + kRoundtripTimeout;
    while (!done) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The conversion cuts fractions: with 12.7 ms left, left is 12 and the wait 13, so that it
        // does not end just short of the deadline.
        if (left.count() <= 0 || !waitForEvents(left + std::chrono::milliseconds(1))) {
            if (done) break;
            if (left.count() <= 0 || !alive()) break;
        }
    }
    // Needed after a timeout too: done lives on this stack frame, and a late answer to a live
    // callback would write to it after the return.
    wl_callback_destroy(callback);
    return done;
}

bool WaylandSession::flush() {
    const auto deadline = Clock::now() + kRoundtripTimeout;
    while (alive()) {
        if (wl_display_flush(display_) >= 0) return true;
        // EAGAIN means the socket is full, which passes once the compositor reads; other errors
        // end the attempt. The result of poll is not needed, as the loop tries again and the
        // deadline decides.
        if (errno != EAGAIN) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        struct pollfd pfd = {wl_display_get_fd(display_), POLLOUT, 0};
        poll(&pfd, 1, int(left.count()));
    }
    return false;
}

// Created on first use and owned by the session, so a caller that keeps the pointer must keep the
// session too. Null without a seat or keyboard manager.
zwp_virtual_keyboard_v1* WaylandSession::keyboard() {
    if (!keyboard_ && keyboardManager_ && seat_)
        keyboard_ =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, seat_);
    return keyboard_;
}

// The pointer is good only until the next pump, which may erase the entry.
WaylandSession::Toplevel* WaylandSession::toplevelOf(std::uint64_t id) {
    for (auto& t : toplevels_)
        if (t->id == id && !t->closed) return t.get();
    return nullptr;
}

const WaylandSession::Toplevel* WaylandSession::toplevelOf(std::uint64_t id) const {
    return const_cast<WaylandSession*>(this)->toplevelOf(id);
}

std::uint64_t WaylandSession::activatedToplevel() const {
    for (const auto& t : toplevels_)
        if (t->activated && !t->closed) return t->id;
    return 0;
}

bool WaylandSession::hasToplevel(std::uint64_t id) const {
    return toplevelOf(id) != nullptr;
}

std::string WaylandSession::toplevelTitle(std::uint64_t id) const {
    const Toplevel* t = toplevelOf(id);
    return t ? t->title : std::string();
}

std::vector<std::uint64_t> WaylandSession::toplevels() const {
    std::vector<std::uint64_t> ids;
    for (const auto& t : toplevels_)
        if (!t->closed) ids.push_back(t->id);
    return ids;
}

bool WaylandSession::activateToplevel(std::uint64_t id, std::chrono::milliseconds timeout) {
    pump();
    Toplevel* t = toplevelOf(id);
    if (!t || !seat_) return false;
    if (t->activated) return true;
    // Only a request: the compositor may ignore it, so success is read from the activated state it
    // reports.
    zwlr_foreign_toplevel_handle_v1_activate(t->handle, seat_);
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Looked up anew each time round, since the pump below may have erased a toplevel that
        // closed meanwhile.
        t = toplevelOf(id);
        if (!t) return false;
        if (t->activated) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        waitForEvents(left);
        pump();
    }
}

void WaylandSession::movePointer(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                 std::uint32_t height) {
    // A width or height of 0 would make the limits below wrap round to 4294967295.
    if (!pointerManager_ || width == 0 || height == 0) return;
    if (!pointer_)
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, seat_);
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    // The position is relative to the extent given: on a width of 1920, x may be 0 to 1919, and
    // 1920 is cut to 1919. The frame that follows completes the motion.
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, std::uint32_t(now.count()),
                                            std::min(x, width - 1), std::min(y, height - 1), width,
                                            height);
    zwlr_virtual_pointer_v1_frame(pointer_);
    roundtrip();
}

}  // namespace qelvan::wayland
