#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan {

// The clipboard's text when the actions are Ctrl+V alone and the clipboard holds this
// program's own text (the composition board's Send), else nothing. On the Wayland desktops a
// native application may not see an X11 client's clipboard, so the senders there type or
// commit that text instead of pressing Ctrl+V.
std::optional<QString> ownClipboardPaste(const std::vector<KeyAction>& actions);

}  // namespace qelvan
