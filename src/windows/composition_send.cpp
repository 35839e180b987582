/*
 * Moves text between the composition board's text box and the target window. A left press takes
 * text into the state's paste buffer, copies it to the clipboard, activates the target and sends
 * the paste keystroke. A right press restores the text from that buffer, using the kind stored
 * with it.
 */
#include "windows/composition_send.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>

#include "output/pacing.h"
#include "output/pause.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

void send(KeyboardWindow& board) {
    KeyboardState& s = board.state;
    QPlainTextEdit& box = *board.textBox();
    QTextCursor cursor = box.textCursor();
    if (cursor.hasSelection()) {
        // QTextCursor marks line breaks in a selection with U+2029; the target wants "\n".
        s.pasteBuffer = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        s.pasteKind = 2;
        cursor.removeSelectedText();
        box.setTextCursor(cursor);
    } else if (!box.toPlainText().isEmpty()) {
        s.pasteBuffer = box.toPlainText();
        s.pasteKind = 1;
        box.clear();
    }
    // With an empty box neither branch ran: the buffer still holds the last text sent, unless it
    // was put back, and that is pasted again.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(s.pasteBuffer);
    board.desktop().activate(s.targetWindow);
    pause(pauseFor(Paced::Send, true));
    board.pair().systemSender().send(u"^(v)");
}

void putBack(KeyboardWindow& board) {
    KeyboardState& s = board.state;
    QPlainTextEdit& box = *board.textBox();
    if (s.pasteKind == 1) {
        box.setPlainText(s.pasteBuffer);
    } else if (s.pasteKind == 2) {
        box.textCursor().insertText(s.pasteBuffer);
    }
    // With kind 0 a second right press only focuses the box.
    s.pasteKind = 0;
    s.pasteBuffer.clear();
    box.setFocus();
}

}  // namespace

void sendButtonDown(KeyboardWindow& board, int button) {
    if (button == LeftButton)
        send(board);
    else if (button == RightButton)
        putBack(board);
}

}  // namespace qelvan
