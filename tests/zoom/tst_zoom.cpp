#include <gtest/gtest.h>

#include "support/test_keyboard.h"
#include "windows/artwork.h"

using namespace qelvan;
using namespace qelvan::testing;

// The keyboard puts the pointer on the centre key and the middle cell.
TEST(Zoom, ThePointerLandsInsideTheIntendedControlAtEverySize) {
    for (double zoom : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
        TestKeyboard kb;
        kb.settings.zoom = zoom;
        ASSERT_TRUE(kb.start());
        const ScreenRect rect{300, 400, 300 + 2000, 400 + 1000};
        for (KeyboardWindow* w : {&kb.direct(), &kb.board()}) {
            EXPECT_EQ(w->width(), int(std::lrint(575 * zoom))) << zoom;
            kb.desktop->rects[w->handle()] = rect;
            auto landsIn = [&](PointerGoal goal, const ControlButton& control) {
                kb.desktop->pointerMoves.clear();
                kb.side(*w).placePointer(goal);
                ASSERT_EQ(kb.desktop->pointerMoves.size(), 1u);
                const QPoint p(kb.desktop->pointerMoves[0].first - rect.left,
                               kb.desktop->pointerMoves[0].second - rect.top);
                EXPECT_TRUE(control.geometry().contains(p))
                    << "zoom " << zoom << (w->isComposition() ? " board " : " direct ")
                    << (goal.place == PointerGoal::Place::Key ? "key " : "cell ") << goal.index
                    << ": " << p.x() << "," << p.y();
            };
            landsIn(PointerGoal::key(kCentreKey), w->key(kCentreKey));
            landsIn(PointerGoal::cell(kMiddleCell), w->cell(kMiddleCell));
        }
    }
}

TEST(Zoom, ChangingTheSizeKeepsTheGridTheTextAndTheTarget) {
    TestKeyboard kb;
    kb.write("a2.txt", boardLines({{10, "中天"}}));
    kb.write("wtt.txt", {"中國", "中文"});
    kb.desktop->screen = {0, 0, 1280, 720};
    ASSERT_TRUE(kb.start());
    KeyboardWindow& d = kb.direct();
    kb.desktop->foreground = 4242;
    hover(d.key(10));
    click(d.cell(0));  // 中: its phrases
    kb.board().textBox()->setPlainText("寫了一半");
    const QStringList grid = kb.captions(d);
    const QList<double> fonts = kb.fonts(d);

    kb.app->setZoom(2);
    EXPECT_EQ(d.size(), QSize(1150, 426));
    EXPECT_EQ(kb.board().size(), QSize(1150, 586));
    EXPECT_EQ(kb.captions(d), grid);
    for (int i = 0; i < kCellCount; ++i) EXPECT_EQ(d.cell(i).fontSize(), fonts[i] * 2) << i;
    EXPECT_EQ(d.key(10).caption(), kb.model(d).keyCaption(10));
    EXPECT_EQ(kb.board().textBox()->toPlainText(), "寫了一半");
    EXPECT_EQ(kb.target(d), 4242u);
    // The window still fits the screen, and the grid still takes back what it typed.
    EXPECT_LE(d.x() + d.width(), 1280);
    EXPECT_LE(d.y() + d.height(), 720);
    kb.sender->clear();
    click(d.cell(0), Qt::RightButton);
    EXPECT_EQ(kb.sender->typedText(), "<Backspace>");

    // The switch places the panels together at the new size too.
    click(d.key(50), Qt::RightButton);
    KeyboardWindow& b = kb.board();
    ASSERT_TRUE(b.isVisible());
    EXPECT_EQ(b.mapToGlobal(b.key(60).pos()), d.mapToGlobal(d.key(60).pos()));
}

// The pointer grows with the keyboard: over a key, the background, Minimise and Send.
TEST(Zoom, ThePointerShapesGrowWithTheKeyboard) {
    for (double zoom : {1.0, 2.0, 3.0}) {
        TestKeyboard kb;
        kb.settings.zoom = zoom;
        ASSERT_TRUE(kb.start());
        KeyboardWindow& d = kb.direct();
        KeyboardWindow& b = kb.board();
        auto side = [](const QCursor& c) { return c.pixmap().deviceIndependentSize().width(); };
        hover(d.key(10));
        const QCursor overKey = d.cursor();
        hover(d);
        const QCursor overBackground = d.cursor();
        hover(d.control(ControlId::Minimise));
        const QCursor overMinimise = d.cursor();
        hover(b.control(ControlId::TabOrSend));
        const QCursor overSend = b.cursor();
        if (zoom == 1) {  // the desktop's own
            EXPECT_EQ(overKey.shape(), Qt::ArrowCursor);
            EXPECT_EQ(overBackground.shape(), Qt::SizeAllCursor);
        } else {
            EXPECT_EQ(side(overKey), int(32 * zoom)) << zoom;
            EXPECT_EQ(side(overBackground), int(32 * zoom)) << zoom;
        }
        EXPECT_EQ(side(overMinimise), int(32 * zoom)) << zoom;
        EXPECT_EQ(side(overSend), int(32 * zoom)) << zoom;
    }
}

// The background is made anew for the part a paint covers: any part, at any size, has the
// pixels of the same rectangle of the whole texture (later speckles over earlier ones too).
TEST(Zoom, AnyPartOfTheBackgroundMatchesTheWholeTexture) {
    const Colour base = 0x406080;
    for (QSize size : {QSize(575, 213), QSize(1725, 639), QSize(7, 5)}) {
        const QRect whole(QPoint(0, 0), size);
        const BackgroundTexture background(size, base, 24);
        const QImage texture = background.part(whole);
        ASSERT_EQ(texture.size(), size);
        const QRect parts[] = {
            QRect(1, 1, 1, 1), QRect(3, 2, size.width() / 2, size.height() / 2),
            QRect(size.width() / 3, 0, size.width() - size.width() / 3, size.height()),
            QRect(size.width() - 2, size.height() - 2, 10, 10),  // partly outside: clipped
        };
        for (const QRect& part : parts) {
            const QImage made = background.part(part);
            EXPECT_EQ(made, texture.copy(part & whole)) << size.width() << " " << part.x();
        }
    }
    // Without noise the base colour alone; with it, speckles.
    const QImage plain = BackgroundTexture(QSize(50, 50), base, 0).part(QRect(0, 0, 50, 50));
    const QImage speckled = BackgroundTexture(QSize(50, 50), base, 24).part(QRect(0, 0, 50, 50));
    EXPECT_EQ(plain.pixel(10, 10) & 0xFFFFFF, 0x806040u);
    EXPECT_NE(plain, speckled);
}
