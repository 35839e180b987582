#include "input/window_input.h"

namespace qelvan {

WindowInput::WindowInput(KeyboardModel& model, Output& output, PointerPlacer& pointer,
                         SendQueue& queue, Hooks hooks, int repeatDelayMs)
    : model_(model), output_(output), pointer_(pointer), queue_(queue), hooks_(std::move(hooks)) {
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

bool WindowInput::waitBefore(const SendQueue::Asked& asked, Paced action) {
    pauseFrom(asked, action, model_.isComposition());
    return !stopped_;
}

void WindowInput::run(const Reaction& reaction) {
    hooks_.modelChanged();
    queue_.post([this, reaction, asked = SendQueue::Asked()] {
        if (stopped_) return;
        output_.focus();
        if (reaction.pause && !waitBefore(asked, *reaction.pause)) return;
        if (stopped_) return;
        for (const QString& keys : reaction.keys) output_.keys().send(keys);
        if (reaction.pointer) pointer_.placePointer(*reaction.pointer);
    });
}

void WindowInput::focusOutput() {
    queue_.post([this] {
        if (!stopped_) output_.focus();
    });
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
    if (button != Button::Left) return;
    queue_.post([this] {
        if (stopped_) return;
        output_.focus();
        pointToCell(kMiddleCell);
    });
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
    // The undo depth is read at the press, after every earlier press changed it.
    if (button == Button::Left) {
        // Nothing typed into a password field is learned (where the route can tell one).
        if (model_.learner().words())
            model_.learner().setPaused(output_.keys().typesIntoSecretField());
        return run(model_.pick(cell));
    }
    if (button == Button::Right && model_.undoDepth() > 0) return run(model_.undo());
    queue_.post([this] {
        if (stopped_) return;
        output_.focus();
        pointToKey(kCentreKey);
    });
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
    queue_.post([this, &b, asked = SendQueue::Asked()] {
        if (stopped_) return;
        output_.focus();
        if (b.pause && !model_.isComposition() && !waitBefore(asked, *b.pause)) return;
        if (stopped_) return;
        sendEditKey(b.key);
        // A release that arrived during the pause, or while the key waited its turn, has
        // already ended the hold.
        if (b.held == WhileHeld::Repeats && held_ == b.key) firstDelay_.start();
    });
}

void WindowInput::editKeyDown(EditKey key, Button button) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != EditKeyBehaviour::Trigger::MouseDown) return;
    if (b.held) stopRepeat();  // a new press replaces any hold
    if (button == Button::Left)
        press(b);
    else
        focusOutput();
}

void WindowInput::editKeyUp(EditKey key, Button) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (!b.held) return;
    stopRepeat();
    if (!model_.isComposition()) focusOutput();
}

void WindowInput::editKeyClick(EditKey key) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != EditKeyBehaviour::Trigger::Click) return;
    press(b);
}

void WindowInput::stopRepeat() {
    held_.reset();
    firstDelay_.stop();
    interval_.stop();
}

void WindowInput::repeat() {
    if (!held_ || stopped_) return stopRepeat();
    // A tick while another output waits is typed after it, if the key is still held then.
    queue_.post([this, key = *held_] {
        if (stopped_ || held_ != key) return;
        output_.focus();
        sendEditKey(key);
    });
}

}  // namespace qelvan
