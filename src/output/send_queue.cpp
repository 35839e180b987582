/*
 * Runs outputs one at a time in posting order; the outermost post drains the queue, including
 * whatever is posted while an output runs.
 */
#include "output/send_queue.h"

#include <algorithm>
#include <utility>

#include "output/pause.h"

namespace qelvan {

float SendQueue::Asked::pauseLeft(float seconds) const {
    const double waited = double(clock_.nsecsElapsed()) / 1e9;
    // With a pause of 0.046 s and 0.030 s already spent queued, 0.016 s is left.
    return float(std::max(0.0, double(seconds) - waited));
}

void SendQueue::post(Output output) {
    if (stopped_) return;
    pending_.push_back(std::move(output));
    // An output posted from inside another one's pause waits for the loop below.
    if (running_) return;
    running_ = true;
    while (!pending_.empty() && !stopped_) {
        Output next = std::move(pending_.front());
        pending_.pop_front();
        next();
    }
    running_ = false;
}

void SendQueue::stop() {
    // An output already under way still finishes; the loop in post ends after it.
    stopped_ = true;
    pending_.clear();
}

void pauseFrom(const SendQueue::Asked& asked, Paced action, bool composition) {
    pause(asked.pauseLeft(pauseFor(action, composition)));
}

}  // namespace qelvan
