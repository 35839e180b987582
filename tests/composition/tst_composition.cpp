#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 77;

class Composition : public ::testing::Test {
  protected:
    TestKeyboard kb;
    void SetUp() override {
        kb.write("a2.txt", boardLines({{10, "中天"}, {11, QStringLiteral("\uFEFF\U00020000")}}));
        kb.write("wtt.txt", {"中國", "中文"});
        kb.write("e.txt", {"，。"});
        ASSERT_TRUE(kb.start());
        kb.setTarget(b(), kTarget);
    }
    KeyboardWindow& b() { return kb.board(); }
    QPlainTextEdit& box() { return *b().textBox(); }
    void select(int from, int to) {
        QTextCursor c = box().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        box().setTextCursor(c);
    }
    void send() { click(b().control(ControlId::TabOrSend)); }
    void putBack() { click(b().control(ControlId::TabOrSend), Qt::RightButton); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

}  // namespace

TEST_F(Composition, GridTypesIntoTheTextBox) {
    hover(b().key(10));
    click(b().cell(0));
    click(b().cell(1));  // 國: symbol page
    click(b().cell(0));  // ，
    EXPECT_EQ(box().toPlainText(), "中國，");
    EXPECT_EQ(b().cell(2).fontSize(), 11);
    click(b().cell(0), Qt::RightButton);
    click(b().cell(0), Qt::RightButton);
    EXPECT_EQ(box().toPlainText(), "中");
    EXPECT_EQ(b().cell(0).fontSize(), 12);  // the picked character on the board
    EXPECT_TRUE(kb.sender->typed.empty());
}

TEST_F(Composition, TextBoxKeepsEveryCharacterOfACell) {
    // A lone U+FEFF, which a UCS-4 conversion takes for a byte order mark, and a character
    // beyond the BMP, two UTF-16 units; each typed on its own after text in the box.
    struct Case {
        int cell;
        QString box;
    };
    const Case cases[] = {
        {0, QStringLiteral("\uFEFF")},
        {1, QStringLiteral("\uFEFF\U00020000")},
        {0, QStringLiteral("\uFEFF\U00020000\uFEFF")},
    };
    for (const Case& c : cases) {
        hover(b().key(11));
        click(b().cell(c.cell));
        EXPECT_EQ(box().toPlainText(), c.box) << "cell " << c.cell;
    }
}

TEST_F(Composition, SendAndPutBack) {
    QGuiApplication::clipboard()->setText("what was there");
    box().setPlainText("甲乙丙丁");
    select(1, 3);
    send();
    EXPECT_EQ(clipboard(), "乙丙");
    EXPECT_EQ(box().toPlainText(), "甲丁");  // only the selection leaves
    EXPECT_EQ(kb.desktop->activations.back(), kTarget);
    EXPECT_EQ(kb.sender->typedText(), "<C-v>");

    // Nothing selected: the whole text, and the box is emptied.
    send();
    EXPECT_EQ(clipboard(), "甲丁");
    EXPECT_EQ(box().toPlainText(), "");

    // Empty box: the last text again, which can still be put back.
    kb.sender->clear();
    send();
    EXPECT_EQ(clipboard(), "甲丁");
    EXPECT_EQ(kb.sender->typedText(), "<C-v>");

    // Put-back of a whole-text send replaces what the box holds now.
    box().setPlainText("新");
    putBack();
    EXPECT_EQ(box().toPlainText(), "甲丁");
    putBack();  // a second put-back does nothing
    EXPECT_EQ(box().toPlainText(), "甲丁");

    // After a put-back the buffer is empty: an empty text is pasted.
    box().clear();
    kb.sender->clear();
    send();
    EXPECT_EQ(clipboard(), "");
    EXPECT_EQ(kb.sender->typedText(), "<C-v>");
}

TEST_F(Composition, PutBackOfASelectionGoesToTheCaret) {
    box().setPlainText("一二\n三四");
    select(1, 4);  // "二\n三" across the line break
    send();
    EXPECT_EQ(clipboard(), "二\n三");
    box().setPlainText("甲乙");
    QTextCursor c = box().textCursor();
    c.setPosition(1);
    box().setTextCursor(c);
    putBack();
    EXPECT_EQ(box().toPlainText(), "甲二\n三乙");
}

TEST_F(Composition, SwitchingPlacesTheKeyPanelsTogether) {
    KeyboardWindow& d = kb.direct();
    d.move(200, 400);
    click(d.key(50), Qt::RightButton);
    EXPECT_FALSE(d.isVisible());
    ASSERT_TRUE(b().isVisible());
    EXPECT_EQ(b().pos(), QPoint(200, 400 - 80));
    EXPECT_EQ(b().mapToGlobal(b().key(60).pos()), d.mapToGlobal(d.key(60).pos()));

    // Drag the board elsewhere, switch back: the direct window follows it.
    b().move(50, 100);
    click(b().key(0), Qt::RightButton);
    EXPECT_FALSE(b().isVisible());
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.pos(), QPoint(50, 180));
}
