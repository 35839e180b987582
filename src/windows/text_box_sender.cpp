/*
 * Turns each key action into a Qt key press followed by its release and hands both straight to the
 * target widget, in list order. The helpers translate the modifier bits and the key first; the
 * widget handles each event before the next one is built.
 */
#include "windows/text_box_sender.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace qelvan {
namespace {

// Bits other than Shift, Control and Alt are dropped.
Qt::KeyboardModifiers qtModifiers(unsigned modifiers) {
    Qt::KeyboardModifiers m;
    if (modifiers & ShiftModifier) m |= Qt::ShiftModifier;
    if (modifiers & ControlModifier) m |= Qt::ControlModifier;
    if (modifiers & AltModifier) m |= Qt::AltModifier;
    return m;
}

struct QtKey {
    int key;
    QString text;
};

// A character gives its key code and text: 'v' becomes key 0x56 with text "v". Beyond Latin-1 the
// key is 0, so 中 is carried by its text alone.
QtKey qtKeyOf(const KeyAction& action) {
    if (action.kind == KeyAction::Kind::Character) {
        const char32_t c = action.character;
        const QString text = characterText(c);
        // Qt's key codes for Latin-1 are the upper-case code points (so Ctrl+v is Paste).
        const int key = c < 0x100 ? QChar(char16_t(c)).toUpper().unicode() : 0;
        return {key, text};
    }
    switch (action.key) {
        case NamedKey::Backspace:
            return {Qt::Key_Backspace, QStringLiteral("\b")};
        case NamedKey::Tab:
            return {Qt::Key_Tab, QStringLiteral("\t")};
        case NamedKey::Enter:
            return {Qt::Key_Return, QStringLiteral("\r")};
        case NamedKey::Escape:
            return {Qt::Key_Escape, QString(QChar(0x1B))};
        case NamedKey::Delete:
            return {Qt::Key_Delete, QString(QChar(0x7F))};
        case NamedKey::Insert:
            return {Qt::Key_Insert, {}};
        case NamedKey::Left:
            return {Qt::Key_Left, {}};
        case NamedKey::Right:
            return {Qt::Key_Right, {}};
        case NamedKey::Up:
            return {Qt::Key_Up, {}};
        case NamedKey::Down:
            return {Qt::Key_Down, {}};
    }
    return {0, {}};
}

}  // namespace

void TextBoxSender::type(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) {
        // Tested before every action, because handling an earlier one may have destroyed the
        // widget; the QPointer is then null and the remaining actions are dropped.
        if (!target_) return;
        const QtKey k = qtKeyOf(action);
        const Qt::KeyboardModifiers mods = qtModifiers(action.modifiers);
        // With Ctrl or Alt held the key is a command, not text.
        const QString text =
            (action.modifiers & (ControlModifier | AltModifier)) ? QString() : k.text;
        // sendEvent does not take ownership, so both events can live on the stack.
        QKeyEvent down(QEvent::KeyPress, k.key, mods, text);
        QCoreApplication::sendEvent(target_, &down);
        QKeyEvent up(QEvent::KeyRelease, k.key, mods, text);
        QCoreApplication::sendEvent(target_, &up);
    }
}

}  // namespace qelvan
