#include "input/scanner.h"

#include <algorithm>

namespace qelvan {

Scanner::Scanner(Actions actions) : actions_(std::move(actions)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { timedOut(); });
}

void Scanner::setMode(ScanMode mode, int intervalMs) {
    mode_ = mode;
    intervalMs_ = std::clamp(intervalMs, kMinIntervalMs, kMaxIntervalMs);
    if (mode == ScanMode::Off)
        stop();
    else
        restart();
}

std::vector<DwellTarget> Scanner::highlighted() const {
    if (!running_ || position_ >= int(items_.size())) return {};
    return items_[position_].highlight;
}

void Scanner::restart() {
    if (mode_ == ScanMode::Off) return;
    running_ = true;
    enter({ScanLevel::Home});
}

void Scanner::stop() {
    running_ = false;
    timer_.stop();
    items_.clear();
    position_ = 0;
    show();
    if (actions_.arrived) actions_.arrived(nullptr);
}

void Scanner::enter(ScanPlace place, int position, std::optional<ScanPlace> left) {
    const KeyboardModel* model = actions_.shownModel();
    if (!model) {
        // Nothing shown to scan: the next press starts again.
        stop();
        return;
    }
    place_ = place;
    items_ = scanItems(place, *model);
    position_ = std::clamp(position, 0, int(items_.size()) - 1);
    for (int i = 0; left && i < int(items_.size()); ++i)
        if (items_[i].kind == ScanItem::Kind::Group && items_[i].next == *left) {
            position_ = i;
            break;
        }
    loops_ = 0;
    moved();  // a whole interval on the first stop
}

void Scanner::moved() {
    movedAt_ = Clock::now();
    if (mode_ == ScanMode::Auto)
        timer_.start(intervalMs_);
    else
        timer_.stop();  // left auto mode
    show();
    if (actions_.arrived && position_ < int(items_.size())) actions_.arrived(&items_[position_]);
    if (onMove) onMove();
}

void Scanner::timedOut() {
    if (clicking_ || !running_) return;  // a click opens the next level itself
    // The timer counts whole milliseconds on a clock of its own (and a coarse one may fire up
    // to 5 % early): should it fire before the interval is up on this clock, the stop keeps the
    // highlight for the rest.
    const auto interval = std::chrono::milliseconds(intervalMs_);
    const auto held = Clock::now() - movedAt_;
    if (held < interval) {
        timer_.start(std::chrono::ceil<std::chrono::milliseconds>(interval - held));
        return;
    }
    advance();
}

void Scanner::show() {
    actions_.highlight(highlighted(), running_ && place_.level == ScanLevel::RightButton);
    if (!running_ || position_ >= int(items_.size())) return;
    const ScanItem& item = items_[position_];
    if (item.previews) actions_.preview(item.control);
}

void Scanner::redraw() {
    if (mode_ != ScanMode::Off) show();
}

void Scanner::advance() {
    if (!running_ || items_.empty()) return;
    if (++position_ >= int(items_.size())) {
        position_ = 0;
        if (mode_ == ScanMode::Auto && ++loops_ >= kLoopsBeforeStop) return stop();
    }
    moved();
}

void Scanner::press(ScanSwitch which) {
    if (mode_ == ScanMode::Off || clicking_) return;
    if (!running_) return restart();
    loops_ = 0;
    if (mode_ == ScanMode::Step && which == ScanSwitch::Next)
        advance();
    else
        select();
}

void Scanner::select() {
    if (items_.empty()) return;
    const ScanItem item = items_[position_];
    switch (item.kind) {
        case ScanItem::Kind::Group:
            return enter(item.next);
        case ScanItem::Kind::Up:
            // Back on the stop of the level just left, so the scan goes on from there.
            return enter(item.next, 0, place_);
        case ScanItem::Kind::Control: {
            timer_.stop();
            clicking_ = true;
            actions_.click(item.control, item.button);
            clicking_ = false;
            if (mode_ == ScanMode::Off) return;  // the click turned scanning off (or closed)
            // An edit key leaves the scan on it, for a second press.
            const bool stays = item.next == place_;
            enter(item.next, stays ? position_ : 0);
            return;
        }
    }
}

}  // namespace qelvan
