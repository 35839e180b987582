// The key-sequence parser on any UTF-16 text, and on any text escaped for sending.
//
// The input's bytes are read as UTF-16 units (lone surrogates included). Whatever the parser
// accepts must be typeable: code points of Unicode that are no surrogates, known modifiers, a
// readable description. Escaped for sending, the same text must come back as exactly its own
// characters, with only the control characters 8, 9, 10 and 13 read as keys, or be refused
// when it holds a lone surrogate.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "output/send_text.h"
#include "platform/key_sequence.h"

using namespace qelvan;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "key_sequence_fuzzer: %s\n", what);
    std::abort();
}
void require(bool ok, const char* what) {
    if (!ok) broken(what);
}

// What typing the text literally means, or nullopt when it holds a lone surrogate.
std::optional<std::vector<KeyAction>> literalActions(QStringView text) {
    std::vector<KeyAction> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[++i]);
        } else if (c.isSurrogate()) {
            return std::nullopt;
        }
        switch (cp) {
            case 8:
                out.push_back(KeyAction::ofKey(NamedKey::Backspace));
                break;
            case 9:
                out.push_back(KeyAction::ofKey(NamedKey::Tab));
                break;
            case 13:
                if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                out.push_back(KeyAction::ofKey(NamedKey::Enter));
                break;
            case 10:
                out.push_back(KeyAction::ofKey(NamedKey::Enter));
                break;
            default:
                out.push_back(KeyAction::ofCharacter(cp));
        }
    }
    return out;
}

void checkTypeable(const std::vector<KeyAction>& actions) {
    for (const KeyAction& a : actions) {
        require((a.modifiers & ~unsigned(ShiftModifier | ControlModifier | AltModifier)) == 0,
                "unknown modifier");
        if (a.kind == KeyAction::Kind::Character)
            require(a.character <= 0x10FFFF && !(a.character >= 0xD800 && a.character <= 0xDFFF),
                    "character that is no Unicode scalar value");
    }
    const QString described = describeKeyActions(actions);
    require(actions.empty() == described.isEmpty(), "description of keys is empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), bytes, units.size() * sizeof(char16_t));
    const QStringView text(units.data(), qsizetype(units.size()));

    if (const auto parsed = parseKeySequence(text)) checkTypeable(*parsed);

    const auto escaped = parseKeySequence(escapeForSending(text));
    const auto literal = literalActions(text);
    require(escaped.has_value() == literal.has_value(), "escaped text refused or accepted wrongly");
    if (escaped) require(*escaped == *literal, "escaped text types something else");
    return 0;
}
