#include "input/scanner.h"

#include <algorithm>

namespace qelvan {

Scanner::Scanner(Actions actions) : actions_(std::move(actions)) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (!clicking_) advance();
    });
}

void Scanner::setMode(ScanMode mode, int intervalMs) {
    mode_ = mode;
    intervalMs_ = std::clamp(intervalMs, kMinIntervalMs, kMaxIntervalMs);
    timer_.setInterval(intervalMs_);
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
}

void Scanner::enter(ScanPlace place, int position) {
    const KeyboardModel* model = actions_.shownModel();
    if (!model) {
        // Nothing shown to scan: the next press starts again.
        stop();
        return;
    }
    place_ = place;
    items_ = scanItems(place, *model);
    position_ = std::clamp(position, 0, int(items_.size()) - 1);
    loops_ = 0;
    if (mode_ == ScanMode::Auto) timer_.start();  // a whole interval on the first stop
    show();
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
    show();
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
        case ScanItem::Kind::Up: {
            // Back on the stop of the level just left, so the scan goes on from there.
            const ScanPlace left = place_;
            enter(item.next);
            for (int i = 0; running_ && i < int(items_.size()); ++i)
                if (items_[i].kind == ScanItem::Kind::Group && items_[i].next == left) {
                    position_ = i;
                    show();
                    break;
                }
            return;
        }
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
