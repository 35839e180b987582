/*
 * Turns a compact text notation for keystrokes into a list of key actions, and renders such a list
 * back as readable text. Parsing is one left-to-right pass: a single cursor moves over the text,
 * modifiers are handed down by value through nested groups, and finished actions collect in one
 * output list. A failure at any depth is passed straight up and the collected actions are
 * discarded, so a caller gets the whole sequence or nothing. An empty text is valid and gives an
 * empty list.
 */
#include "platform/key_sequence.h"

#include <array>
#include <utility>

namespace qelvan {

namespace {

struct KeyName {
    const char* name;
    NamedKey key;
};

// Several spellings may share a key. The lookup compares whole names, so row order doesn't matter.
// The size is written out and must grow with a new row.
constexpr std::array<KeyName, 14> kKeyNames{{
    {"ESC", NamedKey::Escape},
    {"DELETE", NamedKey::Delete},
    {"DEL", NamedKey::Delete},
    {"INSERT", NamedKey::Insert},
    {"INS", NamedKey::Insert},
    {"LEFT", NamedKey::Left},
    {"RIGHT", NamedKey::Right},
    {"UP", NamedKey::Up},
    {"DOWN", NamedKey::Down},
    {"ENTER", NamedKey::Enter},
    {"TAB", NamedKey::Tab},
    {"BACKSPACE", NamedKey::Backspace},
    {"BS", NamedKey::Backspace},
    {"BKSP", NamedKey::Backspace},
}};

bool isSpecial(char32_t c) {
    switch (c) {
        case U'+':
        case U'^':
        case U'%':
        case U'~':
        case U'(':
        case U')':
        case U'{':
        case U'}':
            return true;
        default:
            return false;
    }
}

// Recursive-descent reader over the UTF-16 text. Each read* function returns false on a
// malformed sequence; the caller then drops everything.
class Parser {
  public:
    // The view doesn't own its characters, so the caller's text must outlive the parser.
    explicit Parser(QStringView text) : text_(text) {}

    std::optional<std::vector<KeyAction>> run() {
        while (pos_ < text_.size()) {
            if (peekUnit() == u')') return std::nullopt;  // closes a group never opened
            // A successful item consumes at least one unit, which guarantees that this loop ends.
            if (!readItem(NoModifier)) return std::nullopt;
        }
        // A member isn't moved implicitly on return. The move empties the list, so a parser serves
        // for one run.
        return std::move(out_);
    }

  private:
    // Does no bounds check: callers must first make sure that pos_ is before the end.
    char16_t peekUnit() const { return text_[pos_].unicode(); }

    // One code point at pos_, surrogate pairs joined; 0 after the end or on a lone surrogate
    // (which cannot be typed).
    bool readCodePoint(char32_t& cp) {
        if (pos_ >= text_.size()) return false;
        QChar c = text_[pos_];
        if (c.isHighSurrogate()) {
            if (pos_ + 1 >= text_.size() || !text_[pos_ + 1].isLowSurrogate()) return false;
            cp = QChar::surrogateToUcs4(c, text_[pos_ + 1]);
            pos_ += 2;
            return true;
        }
        if (c.isLowSurrogate()) return false;
        cp = c.unicode();
        ++pos_;
        return true;
    }

    // modifiers* (key | '(' item* ')')
    bool readItem(unsigned mods) {
        bool sawModifier = false;
        while (pos_ < text_.size()) {
            char16_t c = peekUnit();
            unsigned m = c == u'+'   ? ShiftModifier
                         : c == u'^' ? ControlModifier
                         : c == u'%' ? AltModifier
                                     : NoModifier;
            if (m == NoModifier) break;
            mods |= m;
            sawModifier = true;
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;  // a modifier with nothing after it
        char16_t c = peekUnit();
        if (c == u'(') {
            ++pos_;
            // Comparing list sizes also catches nested empty groups: "^(())" adds no action and
            // fails, while a plain "()" is accepted and adds nothing.
            std::size_t before = out_.size();
            while (pos_ < text_.size() && peekUnit() != u')') {
                if (!readItem(mods)) return false;
            }
            if (pos_ >= text_.size()) return false;  // unclosed group
            ++pos_;
            return !(sawModifier && out_.size() == before);  // "^()" holds a modifier for nothing
        }
        if (c == u')') return false;  // modifier right before a closing parenthesis
        return readKey(mods);
    }

    // The caller has already dealt with + ^ % and parentheses, so those reach the output as
    // characters only through braces.
    bool readKey(unsigned mods) {
        char16_t c = peekUnit();
        if (c == u'{') return readBraced(mods);
        if (c == u'}') return false;
        if (c == u'~') {
            ++pos_;
            out_.push_back(KeyAction::ofKey(NamedKey::Enter, mods));
            return true;
        }
        char32_t cp = 0;
        if (!readCodePoint(cp)) return false;
        switch (cp) {
            case 8:
                out_.push_back(KeyAction::ofKey(NamedKey::Backspace, mods));
                break;
            case 9:
                out_.push_back(KeyAction::ofKey(NamedKey::Tab, mods));
                break;
            case 13:
                // CR LF is one line end, as are CR and LF alone.
                if (pos_ < text_.size() && peekUnit() == u'\n') ++pos_;
                out_.push_back(KeyAction::ofKey(NamedKey::Enter, mods));
                break;
            case 10:
                out_.push_back(KeyAction::ofKey(NamedKey::Enter, mods));
                break;
            default:
                out_.push_back(KeyAction::ofCharacter(cp, mods));
        }
        return true;
    }

    // "{NAME}" or "{c}" for one of the special characters. The first character after the
    // brace always belongs to the name, so "{}}" is a closing brace and "{}" is malformed.
    bool readBraced(unsigned mods) {
        qsizetype start = pos_ + 1;
        if (start >= text_.size()) return false;
        // Searching from start + 1 skips the name's first character. For "{}}", start is 1 and the
        // brace found is at 2, leaving "}" as the name; for "{}" nothing is found. The name is
        // therefore never empty.
        qsizetype close = text_.indexOf(u'}', start + 1);
        if (close < 0) return false;
        QStringView name = text_.mid(start, close - start);
        if (name.size() == 1 && isSpecial(name[0].unicode())) {
            out_.push_back(KeyAction::ofCharacter(name[0].unicode(), mods));
            pos_ = close + 1;
            return true;
        }
        for (const KeyName& k : kKeyNames) {
            if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
                out_.push_back(KeyAction::ofKey(k.key, mods));
                pos_ = close + 1;
                return true;
            }
        }
        return false;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    std::vector<KeyAction> out_;
};

const char* keyLabel(NamedKey key) {
    switch (key) {
        case NamedKey::Backspace:
            return "Backspace";
        case NamedKey::Tab:
            return "Tab";
        case NamedKey::Enter:
            return "Enter";
        case NamedKey::Escape:
            return "Esc";
        case NamedKey::Delete:
            return "Delete";
        case NamedKey::Insert:
            return "Insert";
        case NamedKey::Left:
            return "Left";
        case NamedKey::Right:
            return "Right";
        case NamedKey::Up:
            return "Up";
        case NamedKey::Down:
            return "Down";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace

QString characterText(char32_t c) {
    if (!QChar::requiresSurrogates(c)) return QString(QChar(char16_t(c)));
    // U+1F600, for example, becomes the units D83D DE00, the reverse of the joining done in
    // readCodePoint.
    const QChar units[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(units, 2);
}

std::optional<std::vector<KeyAction>> parseKeySequence(QStringView sequence) {
    return Parser(sequence).run();
}

QString describeKeyActions(const std::vector<KeyAction>& actions) {
    QString out;
    for (const KeyAction& a : actions) {
        QString body;
        if (a.kind == KeyAction::Kind::Named) {
            body = QLatin1String(keyLabel(a.key));
        } else if (a.character == U'<') {
            body = QStringLiteral("lt");
        } else {
            body = characterText(a.character);
        }
        // "<" is never bare because it opens the bracketed form: a typed "<Enter>" is shown as
        // "<lt>Enter>", distinct from the Enter key.
        bool bare = a.kind == KeyAction::Kind::Character && a.modifiers == NoModifier &&
                    a.character != U'<';
        if (bare) {
            out += body;
            continue;
        }
        out += u'<';
        if (a.modifiers & ControlModifier) out += QStringLiteral("C-");
        if (a.modifiers & AltModifier) out += QStringLiteral("A-");
        if (a.modifiers & ShiftModifier) out += QStringLiteral("S-");
        out += body;
        out += u'>';
    }
    return out;
}

}  // namespace qelvan
