/*
 * Speaks the scan's stops through a speech object held in speech_, which is null whenever nothing
 * can be said. arrived() joins the pending words in done_ to the stop's own and hands over one
 * phrase. A call that fails goes to lose(), which drops the object, and later stops try open()
 * again. Both open() and lose() stamp lastOpen_, from which the wait between tries is counted.
 */
#include "app/scan_speech.h"

#include <chrono>
#include <cstdio>

namespace qelvan {

ScanSpeech::ScanSpeech(std::function<void(const QString&)> problem)
    : problem_(std::move(problem)), clock_([] {
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      }) {}

void ScanSpeech::setOn(bool on, SpeechLanguage language) {
    if (!on || (speech_ && language != language_)) {
        speech_.reset();  // cuts off what is being said
        done_.clear();
    }
    on_ = on;
    if (!on || speech_) return;
    language_ = language;
    open();
}

bool ScanSpeech::open() {
    lastOpen_ = clock_();
    OpenedSpeech opened =
        opener_ ? opener_(language_) : OpenedSpeech{nullptr, QStringLiteral("no speech here")};
    speech_ = std::move(opened.speech);
    if (!speech_) {
        // problemTold_ is never cleared, so this message comes once per object; after a loss,
        // failed retries stay quiet because lose() has already told of it.
        if (!problemTold_ && !lossTold_) {
            problemTold_ = true;
            problem_(
                QStringLiteral("掃描朗讀無聲：%1 / Scanning is silent: %1").arg(opened.problem));
        }
        return false;
    }
    if (lossTold_) std::fprintf(stderr, "qelvan: speech is back\n");
    lossTold_ = false;
    return true;
}

void ScanSpeech::lose() {
    speech_.reset();
    lastOpen_ = clock_();
    if (lossTold_) return;
    lossTold_ = true;
    problem_(
        QStringLiteral("掃描朗讀中斷：語音服務已停止，恢復後會再朗讀 / Scanning speech has "
                       "stopped: the speech service went away; it speaks again once the "
                       "service is back"));
}

void ScanSpeech::arrived(const QString& words) {
    if (!on_) return;
    // Without speech, tried again now and then: speech-dispatcher may have been started anew.
    if (!speech_ && (clock_() - lastOpen_ < kRetryMs || !open())) {
        done_.clear();
        return;
    }
    QString said = done_;
    done_.clear();
    if (!said.isEmpty() && !words.isEmpty()) said += QStringLiteral("，");
    said += words;
    if (!(said.isEmpty() ? speech_->silence() : speech_->say(said))) lose();
}

void ScanSpeech::stopped() {
    done_.clear();
    if (speech_ && !speech_->silence()) lose();
}

}  // namespace qelvan
