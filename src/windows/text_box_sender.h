#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/keystroke_sender.h"

namespace qelvan {

// Types key actions straight into a widget of this program (the composition board's text
// box) as key events, so they land there whatever window the desktop has in front.
class TextBoxSender : public KeystrokeSender {
  public:
    explicit TextBoxSender(QWidget* target) : target_(target) {}

  protected:
    void type(const std::vector<KeyAction>& actions) override;

  private:
    QPointer<QWidget> target_;
};

}  // namespace qelvan
