#include "input/dwell.h"

#include <cstdlib>

namespace qelvan {
namespace {

bool near(QPoint a, QPoint b) {
    return std::abs(a.x() - b.x()) <= DwellClicker::kSteadiness &&
           std::abs(a.y() - b.y()) <= DwellClicker::kSteadiness;
}

}  // namespace

DwellClicker::DwellClicker(Actions actions) : actions_(std::move(actions)) {
    fireTimer_.setSingleShot(true);
    fireTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fireTimer_, &QTimer::timeout, [this] { fire(); });
    frameTimer_.setInterval(16);  // the filling progress, a frame at a time
    QObject::connect(&frameTimer_, &QTimer::timeout, [this] {
        if (target_ && delayMs_)
            actions_.progress(target_, std::min(1.0, clock_.elapsed() / double(*delayMs_)));
    });
}

void DwellClicker::setDelay(std::optional<int> ms) {
    cancel();
    releaseHeld();
    delayMs_ = ms;
    if (!ms && right_) {
        right_ = false;
        actions_.rightClickArmed(false);
    }
}

void DwellClicker::pointerPlaced(QPoint at) {
    cancel();
    restingAt_ = at;
    last_ = at;
}

void DwellClicker::pointerAt(std::optional<DwellTarget> target, QPoint at) {
    const bool moved = !last_ || !near(*last_, at);
    const bool firstSeen = !last_;
    last_ = at;
    if (restingAt_) {
        if (near(*restingAt_, at)) return;  // still where it rests: no new count
        restingAt_.reset();
        releaseHeld();
    }
    if (!delayMs_) return;
    if (target_ && target == target_ && near(anchor_, at)) return;  // resting: the count goes on
    cancel();
    // Only a movement of the user's starts a count (not a window appearing under the pointer).
    if (target && moved && !firstSeen) start(*target, at);
}

void DwellClicker::start(DwellTarget target, QPoint at) {
    target_ = target;
    anchor_ = at;
    clock_.start();
    fireTimer_.start(*delayMs_);
    frameTimer_.start();
    actions_.progress(target_, 0);
}

void DwellClicker::cancel() {
    fireTimer_.stop();
    frameTimer_.stop();
    if (target_) {
        target_.reset();
        actions_.progress(std::nullopt, 0);
    }
}

void DwellClicker::releaseHeld() {
    if (!held_) return;
    const auto [target, button] = *held_;
    held_.reset();
    actions_.release(target, button);
}

void DwellClicker::fire() {
    if (!target_) return;
    const DwellTarget target = *target_;
    cancel();
    restingAt_ = last_;  // once, until the user moves the pointer again
    if (target.kind == DwellTarget::Kind::Title) {
        right_ = !right_;
        actions_.rightClickArmed(right_);
        return;
    }
    const Button button = right_ ? Button::Right : Button::Left;
    if (right_) {
        right_ = false;
        actions_.rightClickArmed(false);
    }
    held_ = std::make_pair(target, button);
    actions_.press(target, button);
    // Keys that act on the press alone are released at once; held edit keys (they repeat)
    // stay down until the pointer moves on.
    const bool heldKey = target.kind == DwellTarget::Kind::EditKey &&
                         behaviourOf(EditKey(target.index)).held == WhileHeld::Repeats &&
                         button == Button::Left;
    if (!heldKey) releaseHeld();
}

}  // namespace qelvan
