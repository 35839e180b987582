#include "input/window_input.h"

#include "output/pause.h"

namespace qelvan {

WindowInput::WindowInput(KeyboardModel& model, Output& output, PointerPlacer& pointer, Hooks hooks,
                         int repeatDelayMs)
    : model_(model), output_(output), pointer_(pointer), hooks_(std::move(hooks)) {
    firstDelay_.setSingleShot(true);
    firstDelay_.setInterval(repeatDelayMs);
    interval_.setInterval(kRepeatIntervalMs);
    QObject::connect(&firstDelay_, &QTimer::timeout, [this] {
        repeat();
        interval_.start();
    });
    QObject::connect(&interval_, &QTimer::timeout, [this] { repeat(); });
}

void WindowInput::stop() {
    stopped_ = true;
    stopRepeat();
}

bool WindowInput::waitBefore(Paced action) {
    pause(qelvan::pauseFor(action, model_.isComposition()));
    return !stopped_;
}

void WindowInput::run(const Reaction& reaction) {
    hooks_.modelChanged();
    if (reaction.pause && !waitBefore(*reaction.pause)) return;
    if (stopped_) return;
    for (const QString& keys : reaction.keys) output_.keys().send(keys);
    if (reaction.pointer) pointer_.placePointer(*reaction.pointer);
}

void WindowInput::pointToKey(int key) {
    pointer_.placePointer(PointerGoal::key(key));
}

void WindowInput::pointToCell(int cell) {
    pointer_.placePointer(PointerGoal::cell(cell));
}

void WindowInput::hoverKey(int key) {
    model_.hoverKey(key);
    hooks_.captureTarget();
    hooks_.modelChanged();
}

void WindowInput::pressKey(int key, Button button) {
    model_.pressKey(key);
    if (button == Button::Left) {
        output_.focus();
        pointToCell(kMiddleCell);
    }
}

void WindowInput::releaseKey(int, Button button) {
    // On the release, not the press: switching while the button is still down would leave the
    // toolkit's pointer grab with the hidden window.
    if (button == Button::Right) hooks_.switchWindows();
}

void WindowInput::hoverCell(int cell) {
    model_.hoverCell(cell);
    hooks_.modelChanged();
}

void WindowInput::pressCell(int cell, Button button) {
    output_.focus();
    // Nothing typed into a password field is learned (where the route can tell one).
    if (button == Button::Left && model_.learner().words())
        model_.learner().setPaused(output_.keys().typesIntoSecretField());
    if (button == Button::Left)
        run(model_.pick(cell));
    else if (button == Button::Right && model_.undoDepth() > 0)
        run(model_.undo());
    else
        pointToKey(kCentreKey);
}

void WindowInput::hoverTitle() {
    hooks_.captureTarget();
}

void WindowInput::toggleLevel() {
    model_.toggleLevel();
    hooks_.keysChanged();
    hooks_.modelChanged();
}

void WindowInput::toggleScheme() {
    model_.toggleScheme();
    hooks_.keysChanged();
    hooks_.modelChanged();
}

void WindowInput::sendEditKey(EditKey key) {
    output_.keys().send(QString::fromUtf16(behaviourOf(key).sequence));
}

void WindowInput::press(const EditKeyBehaviour& b) {
    if (b.clearsUndo) model_.forgetSends();
    if (b.held) held_ = b.key;
    if (b.pause && !model_.isComposition() && !waitBefore(*b.pause)) return;
    if (stopped_) return;
    sendEditKey(b.key);
    // A release that arrived during the pause has already ended the hold.
    if (b.held == WhileHeld::Repeats && held_ == b.key) firstDelay_.start();
}

void WindowInput::editKeyDown(EditKey key, Button button) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != EditKeyBehaviour::Trigger::MouseDown) return;
    output_.focus();
    if (b.held) stopRepeat();  // a new press replaces any hold
    if (button == Button::Left) press(b);
}

void WindowInput::editKeyUp(EditKey key, Button) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (!b.held) return;
    stopRepeat();
    if (!model_.isComposition()) output_.focus();
}

void WindowInput::editKeyClick(EditKey key) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != EditKeyBehaviour::Trigger::Click) return;
    output_.focus();
    press(b);
}

void WindowInput::stopRepeat() {
    held_.reset();
    firstDelay_.stop();
    interval_.stop();
}

void WindowInput::repeat() {
    if (!held_ || stopped_) return stopRepeat();
    output_.focus();
    sendEditKey(*held_);
}

}  // namespace qelvan
