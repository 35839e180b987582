#pragma once

namespace qelvan {

// The places the pointer is sent back to, so the next pick starts from a known place.
inline constexpr int kCentreKey = 60;   // middle of the key panel (keys are numbered 0-120)
inline constexpr int kMiddleCell = 20;  // landing cell of the grid, and the symbol page's back cell

// Cell font sizes, in points.
inline constexpr double kStartFont = 14.25;  // the greeting and the notice before any hover
inline constexpr double kGroupFont = 13;     // a group's characters
inline constexpr double kSymbolFont = 11;    // the symbol page
inline constexpr double kSmallFont = 9;      // long tails, the back cell, cells left behind

}  // namespace qelvan
