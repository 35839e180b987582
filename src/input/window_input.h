#pragma once

#include <QTimer>
#include <functional>
#include <optional>

#include "input/button.h"
#include "input/pointer_placement.h"
#include "model/keyboard_model.h"
#include "output/edit_keys.h"
#include "output/output.h"
#include "output/send_queue.h"

namespace qelvan {

// The handlers of one keyboard window: each changes the window's model at the press and has the
// window drawn again; its output (focus, pause, keys, pointer placed as the model asks) goes
// into the program's send queue, behind any output still under way. They reach the desktop
// only through the output, the pointer placer and the queue.
class WindowInput {
  public:
    struct Hooks {
        std::function<void()> modelChanged;   // the window draws the model again
        std::function<void()> keysChanged;    // the key captions changed (another board)
        std::function<void()> captureTarget;  // the pointer reached the keyboard
        std::function<void()> switchWindows;  // to the other keyboard window
    };

    WindowInput(KeyboardModel& model, Output& output, PointerPlacer& pointer, SendQueue& queue,
                Hooks hooks, int repeatDelayMs);

    void hoverKey(int key);
    void pressKey(int key, Button button);
    void releaseKey(int key, Button button);
    void hoverCell(int cell);
    void pressCell(int cell, Button button);
    void hoverTitle();
    void toggleLevel();
    void toggleScheme();
    void editKeyDown(EditKey key, Button button);
    void editKeyUp(EditKey key, Button button);
    void editKeyClick(EditKey key);

    // The program is closing: nothing more is typed, also by a handler waiting in a pause.
    void stop();

  private:
    // Queues the reaction's output: focus, what is left of its pause, keys, pointer.
    void run(const Reaction& reaction);
    // Queues handing the focus back to the output.
    void focusOutput();
    void pointToKey(int key);
    void pointToCell(int cell);
    // Waits what is left of the action's pause on this window since the press; false when the
    // program closed meanwhile.
    bool waitBefore(const SendQueue::Asked& asked, Paced action);
    void press(const EditKeyBehaviour& b);
    void sendEditKey(EditKey key);
    void stopRepeat();
    void repeat();

    KeyboardModel& model_;
    Output& output_;
    PointerPlacer& pointer_;
    SendQueue& queue_;
    Hooks hooks_;
    bool stopped_ = false;
    // The held edit key, while the left button holds it down; it repeats after the first delay.
    std::optional<EditKey> held_;
    QTimer firstDelay_;
    QTimer interval_;
};

}  // namespace qelvan
