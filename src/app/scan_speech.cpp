#include "app/scan_speech.h"

namespace qelvan {

void ScanSpeech::setOn(bool on, SpeechLanguage language) {
    if (!on || (speech_ && language != language_)) {
        speech_.reset();  // cuts off what is being said
        done_.clear();
    }
    if (!on || speech_) return;
    language_ = language;
    OpenedSpeech opened =
        opener_ ? opener_(language) : OpenedSpeech{nullptr, QStringLiteral("no speech here")};
    speech_ = std::move(opened.speech);
    if (!speech_ && !problemTold_) {
        problemTold_ = true;
        problem_(QStringLiteral("掃描朗讀無聲：%1 / Scanning is silent: %1").arg(opened.problem));
    }
}

void ScanSpeech::arrived(const QString& words) {
    if (!speech_) return;
    QString said = done_;
    done_.clear();
    if (!said.isEmpty() && !words.isEmpty()) said += QStringLiteral("，");
    said += words;
    if (said.isEmpty())
        speech_->silence();
    else
        speech_->say(said);
}

void ScanSpeech::stopped() {
    done_.clear();
    if (speech_) speech_->silence();
}

}  // namespace qelvan
