#pragma once

namespace qelvan::ibus {

// What went wrong in a hand-over, for the notice the user gets once a kind.
enum class Trouble {
    NothingTakesText,  // the daemon's stand-in context had the focus
    NoAnswer,          // the daemon is there but did not do its part
    DaemonGone,        // no daemon answered for a while (it ended, or is slow to come back)
    FieldNotBackYet,   // the daemon came back, but the field has no input context of it yet
};

}  // namespace qelvan::ibus
