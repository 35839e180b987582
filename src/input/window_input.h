#pragma once

#include <QTimer>
#include <functional>
#include <optional>

#include "input/button.h"
#include "input/pointer_placement.h"
#include "model/keyboard_model.h"
#include "output/edit_keys.h"
#include "output/output.h"

namespace qelvan {

// The handlers of one keyboard window: each changes the window's model, has the window drawn
// again, then pauses, types into the window's output and places the pointer as the model asks.
// They reach the desktop only through the output and the pointer placer.
class WindowInput {
  public:
    struct Hooks {
        std::function<void()> modelChanged;   // the window draws the model again
        std::function<void()> keysChanged;    // the key captions changed (another board)
        std::function<void()> captureTarget;  // the pointer reached the keyboard
        std::function<void()> switchWindows;  // to the other keyboard window
    };

    WindowInput(KeyboardModel& model, Output& output, PointerPlacer& pointer, Hooks hooks,
                int repeatDelayMs);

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
    void run(const Reaction& reaction);
    void pointToKey(int key);
    void pointToCell(int cell);
    // Waits the action's pause on this window; false when the program closed meanwhile.
    bool waitBefore(Paced action);
    void press(const EditKeyBehaviour& b);
    void sendEditKey(EditKey key);
    void stopRepeat();
    void repeat();

    KeyboardModel& model_;
    Output& output_;
    PointerPlacer& pointer_;
    Hooks hooks_;
    bool stopped_ = false;
    // The held edit key, while the left button holds it down; it repeats after the first delay.
    std::optional<EditKey> held_;
    QTimer firstDelay_;
    QTimer interval_;
};

}  // namespace qelvan
