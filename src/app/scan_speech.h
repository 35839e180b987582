#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/speech.h"

namespace qelvan {

// Auditory scanning: each stop said as the highlight comes to it, in one short phrase that the
// next stop cuts off, so that speech never runs behind the scan; what a selected stop did (the
// text a pick typed, a toggle's new state) is said with the stop that follows it.
class ScanSpeech {
  public:
    using Opener = std::function<OpenedSpeech(SpeechLanguage)>;
    // problem: told once, when speech was wanted and cannot be had.
    explicit ScanSpeech(std::function<void(const QString&)> problem)
        : problem_(std::move(problem)) {}

    // The desktop's speech, opened when first wanted; none: silent, and said why once.
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Speaking on, in this language (opened anew when it changes), or off: silent at once.
    void setOn(bool on, SpeechLanguage language);
    bool speaking() const { return speech_ != nullptr; }

    // What a selected stop just did, said before the next stop's words.
    void did(const QString& words) { done_ = words; }
    // The highlight came to a stop with these words; empty words and no deed: silence.
    void arrived(const QString& words);
    // The scan stopped: nothing more is said.
    void stopped();

  private:
    std::function<void(const QString&)> problem_;
    Opener opener_;
    std::unique_ptr<Speech> speech_;
    SpeechLanguage language_ = SpeechLanguage::Mandarin;
    bool problemTold_ = false;
    QString done_;
};

}  // namespace qelvan
