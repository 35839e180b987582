#include "output/target.h"

namespace qelvan {

void Target::applyCaptureRule() {
    const WindowHandle foreground = desktop_.foregroundWindow();
    // Both handles are read every time, before any comparison.
    const auto [first, second] = ownWindows_();
    if (foreground != 0 && foreground != first && foreground != second &&
        foreground != desktop_.desktopWindow())
        window_ = foreground;
}

}  // namespace qelvan
