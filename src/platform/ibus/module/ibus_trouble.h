#pragma once

namespace qelvan::ibus {

// What went wrong in a hand-over, for the notice the user gets once a kind.
enum class Trouble { NothingTakesText, NoAnswer };

}  // namespace qelvan::ibus
