// Long lines of a table: the grid reads only as many characters as it has cells, and a button
// draws no more of a caption than it could ever show. Behaviour only; the speed is measured by
// hand (a key hover on a 10 MB line).

#include <gtest/gtest.h>

#include <algorithm>

#include "data/characters.h"
#include "model/keyboard_model.h"
#include "support/test_keyboard.h"
#include "windows/control_button.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

const QString kPair = QStringLiteral("\U00020000");  // beyond the BMP: two UTF-16 units

// Character i of a long line: every other one beyond the BMP, the first thousands distinct.
QString character(int i) {
    const char32_t c =
        i % 2 ? U'\U00020000' + char32_t(i % 0xA000) : U'\u4E00' + char32_t(i % 0x5000);
    return QString::fromUcs4(&c, 1);
}

QString longLine(int characters) {
    QString line;
    for (int i = 0; i < characters; ++i) line += character(i);
    return line;
}

}  // namespace

TEST(LongLines, SplitCharactersStopsAtTheLimit) {
    // A pair is one character; a lone surrogate, either half, is a character of its own.
    const QString text = "a" + kPair + QChar(0xD840) + "b" + QChar(0xDC00) + kPair;
    const QStringList all = {"a",  kPair, QString(QChar(0xD840)), "b", QString(QChar(0xDC00)),
                             kPair};
    EXPECT_EQ(splitCharacters(text), all);
    for (qsizetype limit = -1; limit <= all.size() + 1; ++limit)
        EXPECT_EQ(splitCharacters(text, limit),
                  all.first(std::clamp<qsizetype>(limit, 0, all.size())))
            << "limit " << limit;
    EXPECT_TRUE(splitCharacters(u"", 3).isEmpty());
}

TEST(LongLines, GridAndSymbolPageShowTheStartOfALongLine) {
    const QString line = longLine(300000);
    TestKeyboard kb;
    kb.write("a2.txt", boardLines({{10, line}}));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();

    hover(w.key(10));
    QStringList first;
    for (int i = 0; i < kCellCount; ++i) first << character(i);
    EXPECT_EQ(kb.captions(w), first);
    EXPECT_EQ(w.cell(41).caption(), character(41));

    // The back cell in the middle; the others hold the first 41 characters around it.
    KeyboardModel model(false, {});
    model.showSymbolPage(line);
    first.removeLast();
    first.insert(kMiddleCell, QStringLiteral("返回"));
    EXPECT_EQ(model.cellTexts(), first);
}

TEST(LongLines, CaptionBeyondTheLimitIsDrawnCutAtACharacter) {
    constexpr qsizetype kLimit = ControlButton::kLongestCaption;
    struct Case {
        const char* what;
        QString caption;
        QString shown;
    };
    const QString as = QString(kLimit - 1, QChar('a'));
    const QString tenMegabytes(5 * 1024 * 1024, QChar(0x6587));
    const Case cases[] = {
        {"short", "中文&&", "中文&&"},
        {"as long as the limit", as + "b", as + "b"},
        {"as long as the limit, more units", as + kPair, as + kPair},
        {"a pair across the limit", as + kPair + "b", as + kPair},
        {"10 MB", tenMegabytes, tenMegabytes.first(kLimit)},
    };
    for (const Case& c : cases) {
        ControlButton button(nullptr);
        button.setCaption(c.caption);
        EXPECT_EQ(button.caption(), c.caption) << c.what;  // kept whole for the handlers
        EXPECT_EQ(button.shownCaption(), c.shown) << c.what;
    }

    // The cut is never seen: even the title, the largest button, shows no more of a caption
    // than its first quarter of the limit, so the limit leaves a wide margin.
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    ControlButton& title = kb.direct().title();
    QString text;
    for (int i = 0; i < kLimit; ++i) text += QChar(i % 2 ? u'a' + i % 26 : 0x4E00 + i);
    title.setCaption(text);
    const QImage whole = title.grab().toImage();
    title.setCaption(text.first(kLimit / 4));
    EXPECT_EQ(title.grab().toImage(), whole);
}
