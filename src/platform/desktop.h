#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qelvan {

// An opaque window handle of the desktop; 0 is no window.
using WindowHandle = std::uint64_t;

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One monitor: the part of it windows may use (without the desktop's panels and taskbars).
struct Monitor {
    ScreenRect area;
    bool primary = false;
};

// The desktop calls the keyboard relies on. Coordinates are Qt's logical pixels, so the
// keyboard's layout arithmetic is the same at every display scale; backends convert.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // The window that has the foreground now, or 0.
    virtual WindowHandle foregroundWindow() = 0;
    // The root/desktop window.
    virtual WindowHandle desktopWindow() = 0;
    // Brings the window to the front with the keyboard focus; 0 or a window that has gone
    // changes nothing.
    virtual void activate(WindowHandle window) = 0;
    // The window's outer rectangle on the screen.
    virtual ScreenRect windowRect(WindowHandle window) = 0;
    // The monitors, in the same coordinates; empty where the desktop does not tell them apart,
    // and the desktop window is then the one screen.
    virtual std::vector<Monitor> monitors() { return {}; }
    // The keys that paste the clipboard into the window: Ctrl+V, but a terminal takes that as
    // a character for its program and pastes with keys of its own.
    virtual QString pasteKeys(WindowHandle window) {
        (void)window;
        return QStringLiteral("^(v)");
    }
    // Moves the mouse pointer; the control under it then gets an ordinary move event.
    virtual void setPointerPos(int x, int y) = 0;
    // Puts the window into, or takes it out of, the always-on-top band.
    virtual void setTopmost(WindowHandle window, bool on) = 0;
    // Shows the window in the taskbar, or keeps it out (as prepareKeyboardWindow does).
    virtual void setInTaskbar(WindowHandle window, bool on) {
        (void)window;
        (void)on;
    }
    // How long a key is held before the desktop repeats it, where the desktop tells.
    virtual std::optional<int> keyRepeatDelayMs() { return std::nullopt; }
    // Called for each keyboard window each time its native window is made, for whatever the
    // platform needs beyond Qt's flags (e.g. refusing activation on click).
    virtual void prepareKeyboardWindow(WindowHandle window, bool takesFocus) {
        (void)window;
        (void)takesFocus;
    }
    // Takes one key of the keyboard (an X keysym name such as "F9") as the switch of scanning:
    // each press of it calls pressed, and the key no longer reaches any application. Taking
    // another key gives the one taken before back.
    enum class SwitchKey { Taken, NotOffered, UnknownKey, InUse };
    virtual SwitchKey takeSwitchKey(const QString& name, std::function<void()> pressed) {
        (void)name;
        (void)pressed;
        return SwitchKey::NotOffered;
    }
    // Gives the switch key back to the applications.
    virtual void releaseSwitchKey() {}
    // Something the user should be told once, when the keyboard starts (what this desktop
    // lets the keyboard do and what not); empty when there is nothing to tell.
    virtual QString userNotice() { return {}; }
    // Where to tell the user, while the keyboard runs, of something that kept its keys from
    // arriving (each kind once).
    virtual void setNoticeHandler(std::function<void(const QString&)> handler) { (void)handler; }
};

}  // namespace qelvan
