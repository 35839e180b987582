#pragma once

#include <QString>
#include <QStringView>

#include "platform/keystroke_sender.h"

namespace qelvan {

// The key sequence that types the text literally: every character the sender would read as
// syntax (+ ^ % ~ ( ) { }) is put in braces. Table text never presses modifiers.
QString escapeForSending(QStringView text);

// Types a cell's text into whatever has the focus, in one call of the sender. An empty text
// types nothing.
void sendText(KeystrokeSender& sender, QStringView text);

}  // namespace qelvan
