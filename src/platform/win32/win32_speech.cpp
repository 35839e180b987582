// Speech through the system's speech (SAPI), with a Chinese voice where one is installed.
#include <windows.h>
// SAPI's header needs the Windows types first.
#include <sapi.h>

#include "platform/speech.h"

namespace qelvan {
namespace {

class SystemSpeech : public Speech {
  public:
    explicit SystemSpeech(ISpVoice* voice) : voice_(voice) {}
    ~SystemSpeech() override {
        // Nothing of the keyboard's goes on being said after it ends.
        silence();
        voice_->Release();
    }
    bool say(const QString& text) override {
        if (text.isEmpty()) return silence();
        return SUCCEEDED(voice_->Speak(reinterpret_cast<LPCWSTR>(text.utf16()),
                                       SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr));
    }
    bool silence() override {
        return SUCCEEDED(voice_->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr));
    }

  private:
    ISpVoice* voice_;
};

// The first installed voice of one of the languages (Windows language ids), in that order.
bool chooseVoice(ISpVoice* voice, std::initializer_list<const wchar_t*> languages) {
    ISpObjectTokenCategory* category = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_ISpObjectTokenCategory, reinterpret_cast<void**>(&category))))
        return false;
    bool chosen = false;
    if (SUCCEEDED(category->SetId(SPCAT_VOICES, FALSE))) {
        for (const wchar_t* language : languages) {
            IEnumSpObjectTokens* tokens = nullptr;
            if (FAILED(category->EnumTokens(language, nullptr, &tokens)) || !tokens) continue;
            ISpObjectToken* token = nullptr;
            if (tokens->Next(1, &token, nullptr) == S_OK && token) {
                chosen = SUCCEEDED(voice->SetVoice(token));
                token->Release();
            }
            tokens->Release();
            if (chosen) break;
        }
    }
    category->Release();
    return chosen;
}

}  // namespace

OpenedSpeech openSpeech(SpeechLanguage language) {
    // The toolkit has COM set up on this thread already; this only makes sure of it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    ISpVoice* voice = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                reinterpret_cast<void**>(&voice))) ||
        !voice) {
        OpenedSpeech none;
        none.problem = QStringLiteral("the system's speech (SAPI) is not available");
        return none;
    }
    // Traditional Chinese (Taiwan, Hong Kong), then Simplified; Cantonese from Hong Kong first.
    if (language == SpeechLanguage::Cantonese)
        chooseVoice(voice, {L"Language=C04", L"Language=404", L"Language=804"});
    else
        chooseVoice(voice, {L"Language=404", L"Language=804", L"Language=C04"});
    return {std::make_unique<SystemSpeech>(voice), {}};
}

}  // namespace qelvan
