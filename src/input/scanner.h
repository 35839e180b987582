#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "input/button.h"
#include "input/dwell.h"
#include "input/scan_order.h"
#include "model/keyboard_model.h"

namespace qelvan {

enum class ScanMode {
    Off,
    Step,  // two switches: next and select
    Auto,  // the highlight moves on by itself; one switch selects
};

enum class ScanSwitch { Next, Select };

// Switch scanning: a highlight goes over the stops of the scan order, a level at a time, and a
// switch press selects the highlighted stop. In auto mode a scan that went round its level
// kLoopsBeforeStop times without a press stops (no highlight) until the next press, which
// starts it again at home without selecting anything. Each stop holds the highlight at least
// the interval, counted from the move that brought it there: a move that comes late never makes
// the next one early.
class Scanner {
  public:
    using Clock = std::chrono::steady_clock;

    struct Actions {
        // The model of the keyboard window shown; none while no window is shown.
        std::function<const KeyboardModel*()> shownModel;
        // Draw the highlight on these controls (empty: none); rightButton: the stops are the
        // right-button actions.
        std::function<void(const std::vector<DwellTarget>&, bool rightButton)> highlight;
        // Click the control with the button, as a press and a release.
        std::function<void(DwellTarget, Button)> click;
        // The highlight rests on a single key or cell: show what a pointer there would.
        std::function<void(DwellTarget)> preview;
        // The highlight came to this stop (it moved on, or a level opened); none: the scan
        // stopped.
        std::function<void(const ScanItem*)> arrived;
    };

    static constexpr int kLoopsBeforeStop = 3;
    static constexpr int kMinIntervalMs = 300, kMaxIntervalMs = 5000, kDefaultIntervalMs = 1000;

    explicit Scanner(Actions actions);

    // Off hides the highlight; step and auto start at home.
    void setMode(ScanMode mode, int intervalMs = kDefaultIntervalMs);
    ScanMode mode() const { return mode_; }
    int intervalMs() const { return intervalMs_; }

    void press(ScanSwitch which);
    // Home again, on the window shown now (another window, a window shown again).
    void restart();
    // Draws the highlight again (the window was drawn anew).
    void redraw();

    bool running() const { return running_; }
    ScanPlace place() const { return place_; }
    int position() const { return position_; }
    // The stops of the level scanned, the highlighted one at position().
    const std::vector<ScanItem>& items() const { return items_; }
    std::vector<DwellTarget> highlighted() const;
    // When the highlight came to the stop it is on (moved on, or a level opened).
    Clock::time_point movedAt() const { return movedAt_; }

    // Called after each move of the highlight, for tests and diagnostics.
    std::function<void()> onMove;

  private:
    // Opens the level on the stop at position, or on the stop that leads to the level left.
    void enter(ScanPlace place, int position = 0, std::optional<ScanPlace> left = {});
    void advance();
    void select();
    void stop();
    void show();
    void moved();
    void timedOut();

    Actions actions_;
    ScanMode mode_ = ScanMode::Off;
    int intervalMs_ = kDefaultIntervalMs;
    bool running_ = false;
    bool clicking_ = false;  // a click is running (it may wait, and events arrive meanwhile)
    ScanPlace place_;
    std::vector<ScanItem> items_;
    int position_ = 0;
    int loops_ = 0;  // times round the level since the last press
    Clock::time_point movedAt_;
    QTimer timer_;  // single shot, armed from each move
};

}  // namespace qelvan
