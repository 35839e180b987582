#pragma once

#include <QElapsedTimer>
#include <deque>
#include <functional>

#include "output/pacing.h"

namespace qelvan {

// The program's outputs (focus, pause, keys, pointer), one after another in the order of the
// presses that asked for them, for both windows: a press that arrives while an earlier output
// waits in its pause has its model change made at once and its output queued behind.
class SendQueue {
  public:
    // When the output was asked for: its pause is measured from there.
    class Asked {
      public:
        Asked() { clock_.start(); }
        // What is left of the pause after the time spent queued; 0 once it has passed.
        float pauseLeft(float seconds) const;

      private:
        QElapsedTimer clock_;
    };

    using Output = std::function<void()>;

    // Runs the output now when none is under way, else after every one posted before it.
    void post(Output output);
    // The program is closing: what is queued is dropped, and nothing posted later runs.
    void stop();

  private:
    std::deque<Output> pending_;
    bool running_ = false;
    bool stopped_ = false;
};

// Waits the action's pause, counted from the press that asked for it.
void pauseFrom(const SendQueue::Asked& asked, Paced action, bool composition);

}  // namespace qelvan
