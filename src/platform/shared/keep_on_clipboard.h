#pragma once

#include <QString>

namespace qelvan {

// Puts text that a route could not hand over on the clipboard, so that the user still has it
// and can paste it once the route works again.
void keepOnClipboard(const QString& text);

}  // namespace qelvan
