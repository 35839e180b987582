#pragma once

#include "platform/keystroke_sender.h"

namespace qelvan {

// Where a keyboard window's keys go: the application it types into, or its own text box.
class Output {
  public:
    virtual ~Output() = default;
    // Hands the focus back to the output before keys go out.
    virtual void focus() = 0;
    virtual KeystrokeSender& keys() = 0;
};

}  // namespace qelvan
