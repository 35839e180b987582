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
    bool gone = false;    // the service has gone: every call fails
};

class FakeSpeech : public Speech {
  public:
    explicit FakeSpeech(Heard* heard) : heard_(heard) {
        ++heard_->opened;
        heard_->closed = false;
    }
    ~FakeSpeech() override { heard_->closed = true; }
    bool say(const QString& text) override {
        if (heard_->gone) return false;
        heard_->said.append(text);
        return true;
    }
    bool silence() override {
        if (heard_->gone) return false;
        ++heard_->silences;
        return true;
    }

  private:
    Heard* heard_;
};

}  // namespace qelvan
