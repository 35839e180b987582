#include "input/pointer_placement.h"

#include <cmath>

#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

struct Divisors {
    double horizontal;
    double vertical;
    double verticalComposition;
};
constexpr Divisors kKeyDivisors{14.4, 14.0, 14.2};
constexpr Divisors kCellDivisors{12.4, 13.4, 13.9};

QPoint position(int leftTwips, int topTwips, const ScreenRect& rect, bool isComposition,
                const Divisors& d) {
    // Rounded as sums, halves to even.
    const double x = rect.left + leftTwips / d.horizontal;
    const double y = rect.top + topTwips / (isComposition ? d.verticalComposition : d.vertical);
    return QPoint(int(std::lrint(x)), int(std::lrint(y)));
}

void placeOn(KeyboardWindow& window, const QWidget& control, const Divisors& d) {
    // Controls live in logical pixels; the desktop works in the same units, so the point lands
    // inside the control at any display scale.
    const int left = control.x() * kTwipsPerPixel;
    const int top = control.y() * kTwipsPerPixel;
    const ScreenRect rect = window.desktop().windowRect(window.handle());
    const QPoint p = position(left, top, rect, window.isComposition(), d);
    window.desktop().setPointerPos(p.x(), p.y());
}

}  // namespace

QPoint keyPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                          bool isComposition) {
    return position(leftTwips, topTwips, windowRect, isComposition, kKeyDivisors);
}

QPoint cellPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                           bool isComposition) {
    return position(leftTwips, topTwips, windowRect, isComposition, kCellDivisors);
}

void pointToKey(KeyboardWindow& window, int keyNumber) {
    placeOn(window, window.key(keyNumber), kKeyDivisors);
}

void pointToCell(KeyboardWindow& window, int cell) {
    placeOn(window, window.cell(cell), kCellDivisors);
}

}  // namespace qelvan
