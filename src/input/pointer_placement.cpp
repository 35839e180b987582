/*
 * Turns a control's layout twips into a screen point by dividing them down to pixels, scaling by
 * the zoom and adding the window's corner; keys and cells differ only in their divisors.
 */
#include "input/pointer_placement.h"

#include <cmath>

namespace qelvan {
namespace {

struct Divisors {
    double horizontal;
    double vertical;
    double verticalComposition;
};
// A key 1440 twips from the left starts at 1440 / 15 = 96 pixels; 1440 / 14.4 gives 100, which is
// 4 pixels inside it.
constexpr Divisors kKeyDivisors{14.4, 14.0, 14.2};
constexpr Divisors kCellDivisors{12.4, 13.4, 13.9};

QPoint position(int leftTwips, int topTwips, const ScreenRect& rect, bool isComposition,
                double zoom, const Divisors& d) {
    // Rounded as sums, halves to even.
    const double x = rect.left + leftTwips / d.horizontal * zoom;
    const double y =
        rect.top + topTwips / (isComposition ? d.verticalComposition : d.vertical) * zoom;
    return QPoint(int(std::lrint(x)), int(std::lrint(y)));
}

}  // namespace

QPoint keyPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                          bool isComposition, double zoom) {
    return position(leftTwips, topTwips, windowRect, isComposition, zoom, kKeyDivisors);
}

QPoint cellPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                           bool isComposition, double zoom) {
    return position(leftTwips, topTwips, windowRect, isComposition, zoom, kCellDivisors);
}

}  // namespace qelvan
