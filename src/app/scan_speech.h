#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/speech.h"

namespace qelvan {

// Auditory scanning: each stop said as the highlight comes to it, in one short phrase that the
// next stop cuts off, so that speech never runs behind the scan; what a selected stop did (the
// text a pick typed, a toggle's new state) is said with the stop that follows it. When the
// speech service goes away the scan goes on silent, and speaks again once the service is back.
class ScanSpeech {
  public:
    using Opener = std::function<OpenedSpeech(SpeechLanguage)>;
    // A steady clock in milliseconds.
    using Clock = std::function<qint64()>;
    // How often a stop tries to open the speech again while there is none.
    static constexpr qint64 kRetryMs = 3000;

    // problem: told once when speech was wanted and cannot be had, and once each time it is
    // lost.
    explicit ScanSpeech(std::function<void(const QString&)> problem);

    // The desktop's speech, opened when first wanted; none: silent, and said why once.
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Speaking on, in this language (opened anew when it changes), or off: silent at once.
    void setOn(bool on, SpeechLanguage language);
    // Speech is wanted and there is a service to speak through.
    bool speaking() const { return speech_ != nullptr; }

    // What a selected stop just did, said before the next stop's words.
    void did(const QString& words) { done_ = words; }
    // The highlight came to a stop with these words; empty words and no deed: silence.
    void arrived(const QString& words);
    // The scan stopped: nothing more is said.
    void stopped();

  private:
    bool open();
    // A call failed: the service has gone.
    void lose();

    std::function<void(const QString&)> problem_;
    Opener opener_;
    Clock clock_;
    std::unique_ptr<Speech> speech_;
    SpeechLanguage language_ = SpeechLanguage::Mandarin;
    bool on_ = false;
    qint64 lastOpen_ = 0;
    bool problemTold_ = false;
    bool lossTold_ = false;  // for the service gone now
    QString done_;
};

}  // namespace qelvan
