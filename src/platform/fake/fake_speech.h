#pragma once

#include <QStringList>

#include "platform/speech.h"

namespace qelvan {

// Speech for tests: what was said, in order, and how often it was cut off without a word.
struct Heard {
    QStringList said;
    int silences = 0;
    int opened = 0;
    bool closed = false;  // the speech was closed (ended, or turned off)
};

class FakeSpeech : public Speech {
  public:
    explicit FakeSpeech(Heard* heard) : heard_(heard) {
        ++heard_->opened;
        heard_->closed = false;
    }
    ~FakeSpeech() override { heard_->closed = true; }
    void say(const QString& text) override { heard_->said.append(text); }
    void silence() override { ++heard_->silences; }

  private:
    Heard* heard_;
};

}  // namespace qelvan
