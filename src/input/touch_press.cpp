/*
 * One count tells a tap from a long press: down starts it, movement restarts or stops it, and up
 * reports the outcome. anchor_ is set only while counting.
 */
#include "input/touch_press.h"

#include <algorithm>
#include <cstdlib>

namespace qelvan {

TouchPress::TouchPress(Actions actions) : actions_(std::move(actions)) {
    fireTimer_.setSingleShot(true);
    fireTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fireTimer_, &QTimer::timeout, [this] { fire(); });
    frameTimer_.setInterval(16);  // the filling bar, a frame at a time
    QObject::connect(&frameTimer_, &QTimer::timeout, [this] {
        if (anchor_) actions_.progress(std::min(1.0, clock_.elapsed() / double(kHoldMs)));
    });
}

void TouchPress::down(QPoint at) {
    cancel();
    active_ = true;
    startCount(at);
}

void TouchPress::moved(QPoint at, bool onControl) {
    // Once the long press has fired, sliding off changes nothing: up still answers LongPressEnd,
    // so the button gets its release.
    if (!active_ || longPressed_) return;
    if (!onControl) return stopCount();
    // Drift is measured from the anchor, not the last point: from x = 100, 108 counts on, 109
    // starts over. A finger back on the control has no anchor, so it starts over too.
    const bool steady = anchor_ && std::abs(at.x() - anchor_->x()) <= kSteadiness &&
                        std::abs(at.y() - anchor_->y()) <= kSteadiness;
    if (!steady) startCount(at);
}

TouchPress::Lift TouchPress::up(bool onControl) {
    if (!active_) return Lift::Nothing;
    const bool longPressed = longPressed_;
    cancel();
    if (longPressed) return Lift::LongPressEnd;
    return onControl ? Lift::Tap : Lift::Nothing;
}

void TouchPress::cancel() {
    stopCount();
    active_ = false;
    longPressed_ = false;
}

void TouchPress::startCount(QPoint at) {
    anchor_ = at;
    clock_.start();
    fireTimer_.start(kHoldMs);
    frameTimer_.start();
    actions_.progress(0.0);
}

void TouchPress::stopCount() {
    fireTimer_.stop();
    frameTimer_.stop();
    if (!anchor_) return;
    anchor_.reset();
    actions_.progress(std::nullopt);
}

void TouchPress::fire() {
    stopCount();
    // Set before the callback, so a lift handled during it already ends a long press.
    longPressed_ = true;
    actions_.longPressed();
}

}  // namespace qelvan
