#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
class QSocketNotifier;

namespace qelvan::wayland {

// The program's own connection to the Wayland compositor, shared by the desktop and the
// keystroke sender: the seat, a virtual keyboard that lives as long as the connection (a
// device that comes and goes loses keys in X11 clients and makes every application reload its
// keymap), the compositor's list of toplevel windows, and a virtual pointer where offered.
// Events are read through a QSocketNotifier while Qt's event loop runs, and on demand by the
// calls that need fresh state. Used from one thread.
class WaylandSession : public QObject {
  public:
    // The session of the process, connected on first use; null outside a Wayland session
    // (WAYLAND_DISPLAY unset) or when the compositor cannot be reached.
    static std::shared_ptr<WaylandSession> shared();

    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the compositor offers what full typing needs: a seat, virtual keyboards and
    // the list of toplevels.
    bool canType() const { return seat_ && keyboardManager_ && toplevelManager_; }
    bool hasVirtualPointer() const { return pointerManager_ != nullptr; }
    // The names of the globals the compositor lacks for full typing, for messages.
    std::string missingGlobals() const;

    // Reads and handles what the compositor has sent, without blocking.
    void pump();
    // Waits (bounded) until the compositor has handled every request sent so far.
    bool roundtrip();
    // Whether the connection still works.
    bool alive() const;

    // The virtual keyboard, made on first use; null without the global.
    zwp_virtual_keyboard_v1* keyboard();
    // Sends what is queued, waiting (bounded) while the socket is full.
    bool flush();
    // Notes that keys were just sent: the keyboard is kept a moment longer at the end, since
    // X11 clients lose the keys of a device removed right after them.
    void keysSent() { lastKeys_ = std::chrono::steady_clock::now(); }

    // Toplevels are identified by handles that never collide with X11 window ids.
    std::uint64_t activatedToplevel() const;
    bool hasToplevel(std::uint64_t id) const;
    // Asks the compositor to activate the toplevel and waits (bounded) until it reports it
    // activated. False when the toplevel has gone or the compositor does not answer.
    bool activateToplevel(std::uint64_t id, std::chrono::milliseconds timeout);
    // The title of a toplevel, for tests and diagnostics.
    std::string toplevelTitle(std::uint64_t id) const;
    std::vector<std::uint64_t> toplevels() const;

    // Moves the pointer to (x, y) of a space of width x height (the whole output layout).
    void movePointer(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

    static constexpr std::uint64_t kToplevelTag = std::uint64_t(1) << 40;

    // Called when the compositor has activated another toplevel.
    std::function<void()> onActivation;

  private:
    WaylandSession() = default;
    bool connect();
    // Waits (bounded) for events and handles them; false on timeout or a broken connection.
    bool waitForEvents(std::chrono::milliseconds timeout);

    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::uint64_t id = 0;
        std::string title;
        bool activated = false;
        bool pendingActivated = false;
        bool closed = false;
        WaylandSession* session = nullptr;
    };
    Toplevel* toplevelOf(std::uint64_t id);
    const Toplevel* toplevelOf(std::uint64_t id) const;

    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* handle);
    static void onToplevelsFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t nextToplevel_ = 1;
    QSocketNotifier* notifier_ = nullptr;
    std::chrono::steady_clock::time_point lastKeys_{};
};

}  // namespace qelvan::wayland
