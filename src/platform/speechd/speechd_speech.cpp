// Speech through speech-dispatcher, the desktop's speech service on Linux, which screen readers
// speak through too.
#include "platform/speech.h"

#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>

#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace qelvan {
namespace {

// libspeechd writes to its socket with write(): once speech-dispatcher has gone, that raises
// SIGPIPE, which would end the keyboard. The signal is held back on this thread for each call
// and taken out again before it can be delivered; the call then fails, and says so.
class SigpipeHeldBack {
  public:
    SigpipeHeldBack() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeHeldBack() {
        sigset_t pending;
        if (!pendingBefore_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
    bool pendingBefore_ = false;
};

class SpeechDispatcher : public Speech {
  public:
    explicit SpeechDispatcher(SPDConnection* connection) : connection_(connection) {}
    ~SpeechDispatcher() override {
        // Nothing of the keyboard's goes on being said after it ends.
        const SigpipeHeldBack held;
        if (!gone_) spd_cancel(connection_);
        spd_close(connection_);
    }
    bool say(const QString& text) override {
        if (!silence()) return false;
        if (text.isEmpty()) return true;
        const SigpipeHeldBack held;
        gone_ = spd_say(connection_, SPD_MESSAGE, text.toUtf8().constData()) < 0;
        return !gone_;
    }
    bool silence() override {
        if (gone_) return false;
        const SigpipeHeldBack held;
        gone_ = spd_cancel(connection_) != 0;
        return !gone_;
    }

  private:
    SPDConnection* connection_;
    bool gone_ = false;  // a call failed: the connection is broken for good
};

}  // namespace

OpenedSpeech openSpeech(SpeechLanguage language) {
    char* error = nullptr;
    SPDConnection* connection = nullptr;
    {
        const SigpipeHeldBack held;
        connection = spd_open2("qelvan", "scan", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    }
    if (!connection) {
        // Not running: started, as a screen reader would start it; outside the held-back signal,
        // which the server started would inherit.
        std::free(error);
        error = nullptr;
        connection = spd_open2("qelvan", "scan", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    }
    if (!connection) {
        OpenedSpeech none;
        none.problem = QStringLiteral("speech-dispatcher: %1")
                           .arg(error ? QString::fromUtf8(error) : QStringLiteral("not reached"));
        std::free(error);
        return none;
    }
    std::free(error);
    const SigpipeHeldBack held;
    // espeak-ng and the other synthesizers choose their voice by the language: "zh" is
    // Mandarin, "yue" Cantonese, which a synthesizer without it reads with its Chinese voice.
    // Refused, the voice is the default one; a broken connection shows at the first word.
    if (spd_set_language(connection, language == SpeechLanguage::Cantonese ? "yue" : "zh") != 0)
        qWarning("qelvan: speech-dispatcher did not take the language; speaking with its default");
    return {std::make_unique<SpeechDispatcher>(connection), {}};
}

}  // namespace qelvan
