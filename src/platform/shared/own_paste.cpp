/*
 * Checks the key actions first, then who owns the clipboard, and reads its text only when both
 * fit.
 */
#include "platform/shared/own_paste.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qelvan {

std::optional<QString> ownClipboardPaste(const std::vector<KeyAction>& actions) {
    // The modifiers must equal Control exactly: Ctrl+Shift+V, with a second modifier held, gives
    // nothing.
    if (actions.size() != 1 || actions[0].kind != KeyAction::Kind::Character ||
        (actions[0].character != U'v' && actions[0].character != U'V') ||
        actions[0].modifiers != ControlModifier)
        return std::nullopt;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return std::nullopt;
    return clipboard->text();
}

}  // namespace qelvan
