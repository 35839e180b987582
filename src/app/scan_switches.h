#pragma once

#include <QObject>
#include <functional>

#include "input/button.h"

namespace qelvan {

// While scanning, the mouse buttons anywhere over a keyboard window are its switches: a press
// there reaches the scanner and nothing else, and the pointer's movements over the windows are
// ignored (they would change the grid under the scan). Installed on the application, so it
// sees the events before any control does.
class ScanSwitches : public QObject {
  public:
    // overKeyboard: whether the object belongs to a keyboard window.
    ScanSwitches(std::function<bool(QObject*)> overKeyboard, std::function<void(Button)> pressed);

    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool(QObject*)> overKeyboard_;
    std::function<void(Button)> pressed_;
    bool active_ = false;
};

}  // namespace qelvan
