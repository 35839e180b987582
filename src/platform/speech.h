#pragma once

#include <QString>
#include <memory>

namespace qelvan {

// The desktop's speech: short phrases said at once, each cutting off the one before, so that
// what is said always belongs to what is on the screen now.
class Speech {
  public:
    virtual ~Speech() = default;
    // Says the text, cutting off whatever is being said. False when the speech service has gone
    // (it ended, or was restarted): this speech says nothing more, and a new one must be opened.
    virtual bool say(const QString& text) = 0;
    // Cuts off whatever is being said; false as for say.
    virtual bool silence() = 0;
};

// The voices a keyboard speaks with: Mandarin, or Cantonese for a Cantonese table set.
enum class SpeechLanguage { Mandarin, Cantonese };

struct OpenedSpeech {
    std::unique_ptr<Speech> speech;
    QString problem;  // why there is none, for the user
};

// The desktop's speech service in that language (speech-dispatcher on Linux, the system's
// speech on Windows).
OpenedSpeech openSpeech(SpeechLanguage language);

}  // namespace qelvan
