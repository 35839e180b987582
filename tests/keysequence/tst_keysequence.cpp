/*
 * Checks a parser of typed key sequences and the text that describes its result. A table pairs
 * each input with the actions it must give, or with nullopt where the whole input is refused. One
 * test walks that table, and another pins the descriptions on their own. They meet in the parsing
 * test, which compares descriptions before the actions themselves so that a failure can be read.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "platform/key_sequence.h"

using namespace qelvan;

namespace {

// An empty vector and nullopt are different results: empty input parses to no actions, while a
// malformed one gives no list at all, not even the part before the mistake.
struct ParseCase {
    const char* name;
    QString input;
    std::optional<std::vector<KeyAction>> expected;  // nullopt: malformed
};

KeyAction ch(char32_t c, unsigned mods = NoModifier) {
    return KeyAction::ofCharacter(c, mods);
}
KeyAction key(NamedKey k, unsigned mods = NoModifier) {
    return KeyAction::ofKey(k, mods);
}

// Goes through UCS-4 so that a surrogate pair becomes one action. Walking the QString itself would
// give two for a character beyond the BMP. The same modifiers go on each character.
std::vector<KeyAction> chars(const QString& text, unsigned mods = NoModifier) {
    std::vector<KeyAction> out;
    for (char32_t c : text.toUcs4()) out.push_back(ch(c, mods));
    return out;
}

const std::vector<ParseCase>& parseCases() {
    // The modifiers are bits, so their order in the input does not matter: "^+%a" and "%+^a" both
    // mean S | C | A on one 'a'.
    constexpr unsigned S = ShiftModifier, C = ControlModifier, A = AltModifier;
    // Static, so the reference returned stays valid after the call. The empty case spells out its
    // vector type because a bare {} would make the optional nullopt, which means malformed here.
    static const std::vector<ParseCase> cases = {
        {"empty", "", std::vector<KeyAction>{}},
        {"cjk", QString("中文字"), chars(QString("中文字"))},
        {"beyond the BMP is one code point",
         QString("𠀀a𪚥"),
         {{ch(0x20000), ch('a'), ch(0x2A6A5)}}},
        {"ampersand, space, punctuation", "a & b.", chars("a & b.")},
        {"control characters",
         QString("x\by\tz\r"),
         {{ch('x'), key(NamedKey::Backspace), ch('y'), key(NamedKey::Tab), ch('z'),
           key(NamedKey::Enter)}}},
        {"LF and CR LF are one Enter each",
         QString("a\nb\r\nc"),
         {{ch('a'), key(NamedKey::Enter), ch('b'), key(NamedKey::Enter), ch('c')}}},
        {"names in mixed case",
         "{esc}{Delete}{DEL}{left}{RIGHT}{Up}{dOwN}{enter}{Tab}{BackSpace}{bs}{BKSP}",
         {{key(NamedKey::Escape), key(NamedKey::Delete), key(NamedKey::Delete), key(NamedKey::Left),
           key(NamedKey::Right), key(NamedKey::Up), key(NamedKey::Down), key(NamedKey::Enter),
           key(NamedKey::Tab), key(NamedKey::Backspace), key(NamedKey::Backspace),
           key(NamedKey::Backspace)}}},
        {"escaped specials", "{+}{^}{%}{~}{(}{)}{{}{}}", chars("+^%~(){}")},
        {"tilde is Enter", "a~", {{ch('a'), key(NamedKey::Enter)}}},
        {"modifier holds for the next key only", "^vw", {{ch('v', C), ch('w')}}},
        {"modifier on a group", "^(v)", {{ch('v', C)}}},
        {"shift on a group of two", "+(ab)c", {{ch('a', S), ch('b', S), ch('c')}}},
        {"stacked modifiers", "^+%a", {{ch('a', S | C | A)}}},
        {"the terminals' paste keys",
         "+{INSERT}^+v{ins}",
         {{key(NamedKey::Insert, S), ch('v', S | C), key(NamedKey::Insert)}}},
        {"modifier on a named key", "+{TAB}%~", {{key(NamedKey::Tab, S), key(NamedKey::Enter, A)}}},
        {"modifier on an escaped special", "^{+}", {{ch('+', C)}}},
        {"nested groups add modifiers", "^(a+(b)c)", {{ch('a', C), ch('b', C | S), ch('c', C)}}},
        {"plain group", "(ab)", chars("ab")},
        {"lone open brace", "a{", std::nullopt},
        {"open brace before text without close", "{ENTER", std::nullopt},
        {"lone close brace", "a}b", std::nullopt},
        {"unknown name", "{FOO}", std::nullopt},
        {"empty braces", "{}", std::nullopt},
        {"name with spaces", "{ ENTER}", std::nullopt},
        {"unclosed group", "(ab", std::nullopt},
        {"unopened group", "ab)", std::nullopt},
        {"modifier at the end", "ab^", std::nullopt},
        {"modifier before a closing parenthesis", "(a+)", std::nullopt},
        {"modifier on an empty group", "^()", std::nullopt},
        {"lone high surrogate", QString(QChar(0xD840)) + "a", std::nullopt},
        {"lone low surrogate", QString(QChar(0xDC00)), std::nullopt},
    };
    return cases;
}

TEST(KeySequence, ParsesEveryForm) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        auto got = parseKeySequence(c.input);
        // Fatal on purpose: when only one side has a value, the dereferences below would be
        // undefined. It also ends the whole test, so later cases do not run after such a mismatch.
        ASSERT_EQ(got.has_value(), c.expected.has_value())
            << "input: " << c.input.toStdString()
            << (got ? " parsed as " + describeKeyActions(*got).toStdString() : "");
        if (got) {
            // The description comes first for its readable message. The comparison after it still
            // catches two different actions that happen to be described alike.
            EXPECT_EQ(describeKeyActions(*got), describeKeyActions(*c.expected));
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

TEST(KeySequence, DescribesActionsReadably) {
    struct Case {
        std::vector<KeyAction> actions;
        QString text;
    };
    // A plain character stands for itself, and anything named or modified goes in angle brackets.
    // A typed '<' must therefore become <lt>, or it would look like the start of a name; '>' needs
    // no such form. Modifiers come out as C, A, S whatever order they were combined in.
    const std::vector<Case> cases = {
        {chars(QString("中a ")), QString("中a ")},
        {{ch(0x20000)}, QString("𠀀")},
        {{ch(0xFEFF)}, QString(QChar(0xFEFF))},  // not taken for a byte order mark
        {{key(NamedKey::Enter), key(NamedKey::Backspace), key(NamedKey::Escape)},
         "<Enter><Backspace><Esc>"},
        {{key(NamedKey::Delete), key(NamedKey::Left), key(NamedKey::Right), key(NamedKey::Up),
          key(NamedKey::Down), key(NamedKey::Tab)},
         "<Delete><Left><Right><Up><Down><Tab>"},
        {{ch('v', ControlModifier), ch('a', ShiftModifier)}, "<C-v><S-a>"},
        {{key(NamedKey::Left, ShiftModifier | AltModifier | ControlModifier)}, "<C-A-S-Left>"},
        {{ch('<'), ch('<', ControlModifier), ch('>')}, "<lt><C-lt>>"},
    };
    for (const Case& c : cases) EXPECT_EQ(describeKeyActions(c.actions), c.text);
}

}  // namespace
