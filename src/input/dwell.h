#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <optional>

#include "input/button.h"
#include "output/edit_keys.h"

namespace qelvan {

// A control that a resting pointer can click, or that scanning highlights and clicks (dwell
// clicking leaves the toggles, minimise and close alone).
struct DwellTarget {
    enum class Kind { Cell, Key, EditKey, Send, Title, LevelToggle, SchemeToggle, Minimise, Close };
    Kind kind;
    int index = 0;             // cell 0-41, key 0-120, or the EditKey
    bool composition = false;  // on the composition board
    bool operator==(const DwellTarget&) const = default;
};

// Dwell clicking: a pointer the user rests still on a control for the dwell time clicks it,
// once, until the user moves it again. Where the keyboard put the pointer itself, nothing
// happens until the user moves it. Resting on the title switches the next click to the right
// button (and back), for the actions that need it.
class DwellClicker {
  public:
    struct Actions {
        // A click with the button on the target; the button is down until release is called.
        std::function<void(DwellTarget, Button)> press;
        std::function<void(DwellTarget, Button)> release;
        // The progress to draw: on which target, 0 to 1; none when nothing fills.
        std::function<void(std::optional<DwellTarget>, double)> progress;
        // The click type changed (true: the next dwell click is a right click).
        std::function<void(bool)> rightClickArmed;
    };

    explicit DwellClicker(Actions actions);

    // None: dwell clicking is off.
    void setDelay(std::optional<int> ms);
    std::optional<int> delay() const { return delayMs_; }
    bool rightClickArmed() const { return right_; }

    // The pointer is at this screen point, over the target or over nothing that dwells.
    void pointerAt(std::optional<DwellTarget> target, QPoint at);
    // The keyboard moved the pointer there itself.
    void pointerPlaced(QPoint at);

    // How far a resting hand may drift, in pixels, before the count starts over.
    static constexpr int kSteadiness = 3;

  private:
    void start(DwellTarget target, QPoint at);
    void cancel();
    void fire();
    void releaseHeld();

    Actions actions_;
    std::optional<int> delayMs_;
    bool right_ = false;
    std::optional<QPoint> last_;         // where the pointer was last seen
    std::optional<QPoint> restingAt_;    // where a fired or placed pointer rests: no new count
    std::optional<DwellTarget> target_;  // counting on this target
    QPoint anchor_;
    QElapsedTimer clock_;
    QTimer fireTimer_;
    QTimer frameTimer_;
    std::optional<std::pair<DwellTarget, Button>> held_;
};

}  // namespace qelvan
