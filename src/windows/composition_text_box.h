#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include "input/composition_send.h"
#include "output/output.h"

namespace qelvan {

// The composition board's text box: the output of the board's keys, and the text its Send
// button takes.
class CompositionTextBox : public Output, public ComposedText {
  public:
    CompositionTextBox(QPlainTextEdit& box, KeystrokeSender& keys) : box_(box), keys_(keys) {}

    // Output
    void focus() override { box_.setFocus(); }
    KeystrokeSender& keys() override { return keys_; }

    // ComposedText
    QString selectedText() const override {
        // QTextCursor marks line breaks in a selection with U+2029; the target wants "\n".
        return box_.textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                        QLatin1Char('\n'));
    }
    void removeSelectedText() override {
        QTextCursor cursor = box_.textCursor();
        cursor.removeSelectedText();
        box_.setTextCursor(cursor);
    }
    QString text() const override { return box_.toPlainText(); }
    void setText(const QString& text) override { box_.setPlainText(text); }
    void insertAtCursor(const QString& text) override { box_.textCursor().insertText(text); }

  private:
    QPlainTextEdit& box_;
    KeystrokeSender& keys_;
};

}  // namespace qelvan
