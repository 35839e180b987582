// Speech through speech-dispatcher, the desktop's speech service on Linux, which screen readers
// speak through too.
#include "platform/speech.h"

#include <libspeechd.h>

#include <cstdlib>

namespace qelvan {
namespace {

class SpeechDispatcher : public Speech {
  public:
    explicit SpeechDispatcher(SPDConnection* connection) : connection_(connection) {}
    ~SpeechDispatcher() override {
        // Nothing of the keyboard's goes on being said after it ends.
        spd_cancel(connection_);
        spd_close(connection_);
    }
    void say(const QString& text) override {
        spd_cancel(connection_);
        if (!text.isEmpty()) spd_say(connection_, SPD_MESSAGE, text.toUtf8().constData());
    }
    void silence() override { spd_cancel(connection_); }

  private:
    SPDConnection* connection_;
};

}  // namespace

OpenedSpeech openSpeech(SpeechLanguage language) {
    char* error = nullptr;
    // Started when not running, as a screen reader would start it.
    SPDConnection* connection =
        spd_open2("qelvan", "scan", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!connection) {
        OpenedSpeech none;
        none.problem = QStringLiteral("speech-dispatcher: %1")
                           .arg(error ? QString::fromUtf8(error) : QStringLiteral("not reached"));
        std::free(error);
        return none;
    }
    std::free(error);
    // espeak-ng and the other synthesizers choose their voice by the language: "zh" is
    // Mandarin, "yue" Cantonese, which a synthesizer without it reads with its Chinese voice.
    spd_set_language(connection, language == SpeechLanguage::Cantonese ? "yue" : "zh");
    return {std::make_unique<SpeechDispatcher>(connection), {}};
}

}  // namespace qelvan
