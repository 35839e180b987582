#include "output/pacing.h"

#include <array>

namespace qelvan {
namespace {

struct PacingRow {
    Paced action;
    float direct;  // seconds on the direct window
    float board;   // seconds on the composition board (its edit keys type into its own box)
};

constexpr std::array<PacingRow, 11> kPacing = {{
    {Paced::RepeatClick, 0.007f, 0.007f},
    {Paced::Pick, 0.046f, 0.035f},
    {Paced::Undo, 0.038f, 0.025f},
    {Paced::Esc, 0.005f, 0.0f},
    {Paced::Delete, 0.035f, 0.0f},
    {Paced::Backspace, 0.035f, 0.0f},
    {Paced::Enter, 0.035f, 0.0f},
    {Paced::Tab, 0.035f, 0.0f},
    {Paced::Arrow, 0.04f, 0.0f},
    {Paced::Minimise, 0.015f, 0.015f},
    {Paced::Send, 0.037f, 0.037f},
}};

}  // namespace

float pauseFor(Paced action, bool composition) {
    for (const PacingRow& row : kPacing) {
        if (row.action == action) return composition ? row.board : row.direct;
    }
    return 0.0f;
}

}  // namespace qelvan
