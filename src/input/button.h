#pragma once

namespace qelvan {

// The mouse button of a press or release.
enum class Button { Left, Right, Middle, Other };

}  // namespace qelvan
