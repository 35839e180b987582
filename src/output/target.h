#pragma once

#include <functional>
#include <utility>

#include "output/output.h"
#include "platform/desktop.h"

namespace qelvan {

// The application a keyboard window types into: the window the user worked in last, kept
// whenever the pointer reaches the keyboard.
class Target : public Output {
  public:
    // ownWindows gives the handles of the keyboard's two windows, which are never a target.
    Target(Desktop& desktop, KeystrokeSender& sender,
           std::function<std::pair<WindowHandle, WindowHandle>()> ownWindows)
        : desktop_(desktop), sender_(sender), ownWindows_(std::move(ownWindows)) {}

    // Remembers the foreground window as the target unless it is none, one of the keyboard's
    // windows or the desktop.
    void applyCaptureRule();
    WindowHandle window() const { return window_; }
    void setWindow(WindowHandle window) { window_ = window; }

    // Activates the target (a target that has gone changes nothing).
    void focus() override { desktop_.activate(window_); }
    KeystrokeSender& keys() override { return sender_; }
    // The keys that paste into the target.
    QString pasteKeys() const { return desktop_.pasteKeys(window_); }

  private:
    Desktop& desktop_;
    KeystrokeSender& sender_;
    std::function<std::pair<WindowHandle, WindowHandle>()> ownWindows_;
    WindowHandle window_ = 0;
};

}  // namespace qelvan
