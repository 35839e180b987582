#pragma once

#include <QTimer>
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
// starts it again at home without selecting anything.
class Scanner {
  public:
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

  private:
    void enter(ScanPlace place, int position = 0);
    void advance();
    void select();
    void stop();
    void show();

    Actions actions_;
    ScanMode mode_ = ScanMode::Off;
    int intervalMs_ = kDefaultIntervalMs;
    bool running_ = false;
    bool clicking_ = false;  // a click is running (it may wait, and events arrive meanwhile)
    ScanPlace place_;
    std::vector<ScanItem> items_;
    int position_ = 0;
    int loops_ = 0;  // times round the level since the last press
    QTimer timer_;
};

}  // namespace qelvan
