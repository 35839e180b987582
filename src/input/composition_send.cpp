/*
 * The press changes the text box and sent_ at once; clipboard, focus and paste keys wait for the
 * queue's turn, with their own copy of the text.
 */
#include "input/composition_send.h"

#include "output/pacing.h"

namespace qelvan {

void CompositionSend::buttonDown(Button button) {
    if (button == Button::Left)
        send();
    else if (button == Button::Right)
        putBack();
}

void CompositionSend::send() {
    const QString selected = box_.selectedText();
    if (!selected.isEmpty()) {
        sent_ = Sent{selected, Taken::Selection};
        box_.removeSelectedText();
    } else if (const QString all = box_.text(); !all.isEmpty()) {
        sent_ = Sent{all, Taken::WholeText};
        box_.setText(QString());
    }
    // The clipboard is filled in the paste's turn: an earlier paste still waiting keeps its text.
    queue_.post([this, text = sent_ ? sent_->text : QString(), asked = SendQueue::Asked()] {
        if (stopped_()) return;
        toClipboard_(text);
        target_.focus();
        pauseFrom(asked, Paced::Send, true);
        // The stop is asked about again, as it may have come during the pause.
        if (stopped_()) return;
        target_.keys().send(target_.pasteKeys());
    });
}

void CompositionSend::putBack() {
    if (sent_) {
        // The whole text replaces what the box holds now; a selection, say "b" out of "abc", goes
        // in at the cursor.
        if (sent_->from == Taken::WholeText)
            box_.setText(sent_->text);
        else
            box_.insertAtCursor(sent_->text);
    }
    // With nothing remembered, a further right press only focuses the box.
    sent_.reset();
    queue_.post([this] {
        if (!stopped_()) box_.focus();
    });
}

}  // namespace qelvan
