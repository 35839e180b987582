#pragma once

#include <QStringView>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan {

// Types key sequences into whatever has the keyboard focus, returning without waiting for
// the receiver.
class KeystrokeSender {
  public:
    virtual ~KeystrokeSender() = default;

    // Parses and types the sequence. A malformed sequence types nothing and returns false.
    virtual bool send(QStringView sequence) {
        auto actions = parseKeySequence(sequence);
        if (!actions) return false;
        if (!actions->empty()) type(*actions);
        return true;
    }

    // Whether the field the keys go to keeps its text secret (a password field), where the
    // route can tell; nothing typed there is learned.
    virtual bool typesIntoSecretField() { return false; }

  protected:
    virtual void type(const std::vector<KeyAction>& actions) = 0;
};

}  // namespace qelvan
