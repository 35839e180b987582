#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <optional>

#include "input/button.h"

namespace qelvan {

// A finger (or a pen) on a control, which has no hover and no right button: lifted from the
// control it is a tap, the left button's click; held still there it becomes a long press, the
// right button's, which goes down when the count is full and up when the finger lifts.
class TouchPress {
  public:
    struct Actions {
        // The long press's button goes down on the control, the finger still on it.
        std::function<void()> longPressed;
        // The long press filling: 0 to 1; none hides it.
        std::function<void(std::optional<double>)> progress;
    };
    // What lifting the finger does on the control.
    enum class Lift {
        Nothing,       // it left the control before it lifted
        Tap,           // the tap's button goes down and up
        LongPressEnd,  // the long press's button, down already, goes up
    };

    explicit TouchPress(Actions actions);

    static constexpr Button kTap = Button::Left;
    static constexpr Button kLongPress = Button::Right;
    static constexpr int kHoldMs = 600;
    // How far a finger held on a control may drift, in pixels, before the count starts over.
    static constexpr int kSteadiness = 8;

    void down(QPoint at);
    // The finger is at this point, on the control it went down on or off it.
    void moved(QPoint at, bool onControl);
    Lift up(bool onControl);
    // The touch was taken away (the window went, the system cancelled it): nothing is clicked.
    void cancel();
    bool active() const { return active_; }

  private:
    void startCount(QPoint at);
    void stopCount();
    void fire();

    Actions actions_;
    bool active_ = false;
    bool longPressed_ = false;
    std::optional<QPoint> anchor_;  // where the count started; none: not counting
    QElapsedTimer clock_;
    QTimer fireTimer_;
    QTimer frameTimer_;
};

}  // namespace qelvan
