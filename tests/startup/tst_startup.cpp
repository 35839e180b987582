/*
 * Runs the whole keyboard on a fake desktop and checks what it shows and remembers from its start
 * on. In most tests a TestKeyboard gets its table files and desktop values first, then start()
 * builds the app, and mouse events sent to controls drive the rest. Results are read back from
 * captions, colours, the model and each window's target. Files rewritten after start() show which
 * window read which state of them. One test leaves the keyboard out and takes the lock file
 * directly.
 */
#include <gtest/gtest.h>

#include "app/single_instance.h"
#include "app/startup.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

TEST(Startup, PlacesTheWindowFromTheDesktopSize) {
    struct Case {
        ScreenRect desktop;
        QPoint twips;
        QPoint pixels;
    };
    // With 15 twips to a pixel, 5350 / 15 = 356.67 gives pixel 357 and 3966 / 15 = 264.4 gives
    // 264, so positions are rounded, not cut off. In both cases y lies 3650 twips above the bottom
    // edge: 600 * 15 - 3650 = 5350.
    const Case cases[] = {
        {{0, 0, 800, 600}, {1950, 5350}, {130, 357}},
        {{0, 0, 1024, 768}, {3966, 7870}, {264, 525}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startPositionTwips(c.desktop), c.twips);
        TestKeyboard kb;
        // The screen has to be set before start(), which places the window. start() moves the fake
        // desktop into the app, but this raw pointer still reaches it, so the recorded calls can
        // be read afterwards.
        kb.desktop->screen = c.desktop;
        ASSERT_TRUE(kb.start());
        EXPECT_EQ(kb.direct().pos(), c.pixels);
        EXPECT_EQ(kb.direct().size(), QSize(575, 213));
        EXPECT_TRUE(kb.direct().isVisible());
        ASSERT_FALSE(kb.desktop->topmostCalls.empty());
        EXPECT_EQ(kb.desktop->topmostCalls.back(), std::make_pair(kb.direct().handle(), true));
    }
}

TEST(Startup, StartTextNoticeCaptionsAndColours) {
    TestKeyboard kb;
    // The first line has 27 characters, three more than the 24 start cells take. Cell 23 therefore
    // shows the 24th character, 四, and neither the rest nor the second line may reach cell 24.
    kb.write("G.txt", {"一二三四五六七八九十一二三四五六七八九十一二三四五六七", "second line"});
    kb.write("a3.txt", boardLines({{0, "啊"}, {60, "常用字表"}, {61, "符號標點"}}));
    // Both a3.txt and b3.txt fill position 0. Key 0 must show 啊, so the keys start on the a3
    // board.
    kb.write("b3.txt", boardLines({{0, "bbbb"}}));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    EXPECT_EQ(w.cell(0).caption(), "一");
    EXPECT_EQ(w.cell(23).caption(), "四");         // only the first 24 characters
    EXPECT_FALSE(w.cell(24).caption().isEmpty());  // the notice
    EXPECT_EQ(w.cell(0).backColour(), 0xE0E0E0u);
    EXPECT_EQ(w.key(0).caption(), "啊");
    EXPECT_EQ(w.key(60).caption(), "常用字表");
    EXPECT_EQ(w.key(61).caption(), "符號標點");
    EXPECT_EQ(w.key(1).caption(), "");
    // Keys 2 and 3 have no text in a3.txt, so the band colour has to come from the key's position
    // and not from its content.
    EXPECT_EQ(w.key(2).backColour(), kBandYellow);
    EXPECT_EQ(w.key(3).backColour(), kBandBlue);
    EXPECT_EQ(w.title().caption(), "Qelvan·繁體版v2.0");
}

TEST(Startup, EmptyTablesGiveBlankCellsAndTheNotice) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(kb.direct().cell(i).caption(), "") << i;
    EXPECT_FALSE(kb.direct().cell(24).caption().isEmpty());
    // The folder was empty, so these files can only have been created by start().
    for (const char* name : kTableFileNames)
        EXPECT_TRUE(QFile::exists(kb.dir.filePath(name))) << name;
}

TEST(Startup, CompositionBoardComesWithTheFirstCaptureAndReadsTheTablesAgain) {
    TestKeyboard kb;
    kb.write("a1.txt", boardLines({{5, "before"}}));
    kb.write("wtt.txt", {"中國", "天下"});
    kb.write("wttp.txt", {"中ㄓㄨㄥ", "天ㄊㄧㄢ"});
    ASSERT_TRUE(kb.start());
    EXPECT_FALSE(kb.app->hasCompositionBoard());
    // Its window may be built ahead of need; that reads nothing and starts nothing.
    kb.app->prepareCompositionBoard();
    EXPECT_FALSE(kb.app->hasCompositionBoard());
    // A cell hover does not create it.
    hover(&kb.direct().cell(3));
    EXPECT_FALSE(kb.app->hasCompositionBoard());

    // Both files change after start(). The direct window must keep the older text, while the
    // board, created by the capture below, must show the newer one.
    kb.write("a1.txt", boardLines({{5, "after"}}));
    // 國 and 文 take three bytes each in UTF-8, so comparing file sizes alone would miss this change
    // and wrongly share the old lines.
    kb.write("wtt.txt", {"中文", "天下"});  // same size, other bytes
    kb.desktop->foreground = 777;
    hover(&kb.direct().title());
    ASSERT_TRUE(kb.app->hasCompositionBoard());
    EXPECT_FALSE(kb.board().isVisible());
    EXPECT_EQ(kb.target(kb.direct()), 777u);
    EXPECT_EQ(kb.model(kb.direct()).tables.boards[0].titles[5], "before");
    EXPECT_EQ(kb.model(kb.board()).tables.boards[0].titles[5], "after");
    EXPECT_EQ(kb.model(kb.direct()).tables.phraseLines[0].toString(), "中國");
    EXPECT_EQ(kb.model(kb.board()).tables.phraseLines[0].toString(), "中文");
    EXPECT_FALSE(kb.model(kb.board())
                     .tables.phraseLines.sharesWith(kb.model(kb.direct()).tables.phraseLines));
    // An unchanged file is not stored twice: the board holds the lines the direct window read.
    EXPECT_EQ(kb.model(kb.board()).tables.hintCount, 2);
    // wttp.txt was not rewritten, so the board must hold the same storage as the direct window and
    // not merely equal text.
    EXPECT_TRUE(
        kb.model(kb.board()).tables.hintLines.sharesWith(kb.model(kb.direct()).tables.hintLines));
    EXPECT_EQ(kb.board().pos(), kb.direct().pos());
}

TEST(Startup, UnreadableTableStopsBeforeAnyWindowShows) {
    TestKeyboard kb;
    // A folder with the name of a table file cannot be read as one. Hints are normally read only
    // after the first drawing, yet this failure has to be reported by start() itself.
    ASSERT_TRUE(QDir(kb.dir.path()).mkdir("wttp.txt"));
    EXPECT_FALSE(kb.start());
    ASSERT_TRUE(kb.error);
    EXPECT_TRUE(kb.error->fileName.endsWith("wttp.txt"));
    EXPECT_FALSE(kb.direct().isVisible());
}

TEST(CaptureRule, RemembersOnlyOutsideWindows) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    // 500 stands for another program's window. Once it is remembered, a later hover may replace it
    // only with another outside window.
    kb.desktop->foreground = 500;
    hover(&w.title());
    ASSERT_EQ(kb.target(w), 500u);
    // No foreground window, the keyboard's own two windows and the desktop root must all leave the
    // 500 in place, whether the title or a key is hovered.
    const WindowHandle ignored[] = {0, w.handle(), kb.board().handle(), kb.desktop->root};
    for (WindowHandle fg : ignored) {
        kb.desktop->foreground = fg;
        hover(&w.title());
        hover(&w.key(10));
        EXPECT_EQ(kb.target(w), 500u) << fg;
    }
    EXPECT_EQ(kb.target(kb.board()), 0u);  // each window its own target
}

TEST(SingleInstance, OnlyARunningCopyRefusesTheStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("qelvan.lock");
    const SingleInstance first(path);
    EXPECT_EQ(first.result(), SingleInstance::Result::First);
    // The first lock is still in scope here, so the second attempt on the same path is refused,
    // even from within one process.
    const SingleInstance second(path);
    EXPECT_EQ(second.result(), SingleInstance::Result::AlreadyRunning);
    // A lock that cannot be made at all: the keyboard starts, and says why.
    const SingleInstance unwritable(dir.filePath("no-such-folder/qelvan.lock"));
    EXPECT_EQ(unwritable.result(), SingleInstance::Result::Unchecked);
    EXPECT_TRUE(unwritable.problem().contains("no-such-folder"))
        << unwritable.problem().toStdString();
}

TEST(Startup, TooltipsAndPicturesOfEachWindow) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    for (KeyboardWindow* w : {&kb.direct(), &kb.board()}) {
        EXPECT_EQ(w->control(ControlId::Esc)->toolTip(), "清零\n");
        EXPECT_EQ(w->control(ControlId::Backspace)->toolTip(), "退格←刪除\n");
        // The size is compared in device-independent units, so a picture drawn for a
        // high-resolution screen still counts as 16 by 16.
        const QSize close =
            w->control(ControlId::Close)->picture().deviceIndependentSize().toSize();
        EXPECT_EQ(close, w->isComposition() ? QSize(14, 15) : QSize(16, 16));
    }
}

// The phrase and hint lists are not on the way to the first drawing: read right after it, or
// by the first cell that needs them, whichever comes first.
TEST(Startup, PhrasesAndHintsAreReadAfterTheFirstDrawingOrWhenACellNeedsThem) {
    // One pass waits for the read that follows the drawing. The other goes straight to the hover,
    // so the lists must be read on demand. Both must end with the same captions.
    for (bool drawnFirst : {true, false}) {
        TestKeyboard kb;
        kb.write("a2.txt", boardLines({{10, "中天"}}));
        kb.write("wtt.txt", {"中國", "天下"});
        kb.write("wttp.txt", {"中ㄓㄨㄥ"});
        ASSERT_TRUE(kb.start());
        KeyboardSide& direct = kb.app->direct();
        EXPECT_FALSE(direct.phrasesRead);
        EXPECT_EQ(direct.model.tables.phraseCount, 0);
        if (drawnFirst) {
            direct.window.repaint();
            // qWaitFor keeps the event loop running, for at most 2000 ms, so that work put off
            // until after the drawing can take place.
            ASSERT_TRUE(QTest::qWaitFor([&] { return direct.phrasesRead; }, 2000));
            EXPECT_EQ(direct.model.tables.phraseCount, 2);
        }
        hover(direct.window.key(10));
        hover(direct.window.cell(0));
        EXPECT_EQ(direct.window.title().caption(), "ㄓㄨㄥ") << drawnFirst;
        click(direct.window.cell(0));
        EXPECT_EQ(direct.window.cell(1).caption(), "國") << drawnFirst;  // its phrase
    }
}
