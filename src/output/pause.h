#pragma once

namespace qelvan {

// Waits at least the given seconds against a steady clock while the event loop keeps
// running, so any handler may run to its end inside the pause. 0 returns at once.
void pause(float seconds);

}  // namespace qelvan
