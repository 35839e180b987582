#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <set>
#include <thread>

#include "app/options.h"
#include "input/scan_order.h"
#include "platform/fake/fake_speech.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

using Kind = DwellTarget::Kind;

DwellTarget cellAt(int c) {
    return {Kind::Cell, c, false};
}

class Scan : public ::testing::Test {
  protected:
    TestKeyboard kb;
    int presses = 0;

    void start(ScanMode mode, int intervalMs = Scanner::kDefaultIntervalMs) {
        kb.write("a2.txt", boardLines({{10, "中天"}, {60, "的一"}, {100, "我"}}));
        kb.write("wtt.txt", {"中國", "中文"});
        kb.settings.scanMode = mode;
        kb.settings.scanIntervalMs = intervalMs;
        ASSERT_TRUE(kb.start());
    }
    KeyboardWindow& w() { return kb.direct(); }
    Scanner& scanner() { return kb.app->scanner(); }
    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    // A switch: a mouse button anywhere over the window, here over cell 5 (which it must not
    // click) or over a key (which it must not point at).
    void next() {
        press(w().cell(5), Qt::RightButton);
        release(w().cell(5), Qt::RightButton);
        ++presses;
    }
    void select() {
        click(w().key(33), Qt::LeftButton);
        ++presses;
    }
    // Steps on until the highlight covers exactly these controls, then selects.
    void choose(const std::vector<DwellTarget>& targets) {
        for (int i = 0; i < 20 && scanner().highlighted() != targets; ++i) next();
        ASSERT_EQ(scanner().highlighted(), targets);
        select();
    }
    std::vector<DwellTarget> cells(int from, int to) {
        std::vector<DwellTarget> out;
        for (int c = from; c <= to; ++c) out.push_back(cellAt(c));
        return out;
    }
    std::vector<DwellTarget> keys(int fromColumn, int toColumn) {
        std::vector<DwellTarget> out;
        for (int k = fromColumn * 11; k < (toColumn + 1) * 11; ++k)
            out.push_back({Kind::Key, k, false});
        return out;
    }
};

}  // namespace

TEST_F(Scan, StepScanningTypesACharacterAndThenItsPhrase) {
    start(ScanMode::Step);
    ASSERT_TRUE(scanner().running());
    EXPECT_EQ(scanner().highlighted(), cells(0, 41));  // home starts on the grid
    choose(keys(0, 3));                                // the left block
    choose(keys(0, 0));                                // its first column
    choose({{Kind::Key, 10, false}});
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(w().cell(0).caption(), "中");  // the key's group fills the grid
    EXPECT_EQ(scanner().place().level, ScanLevel::Grid);
    choose(cells(0, 5));
    choose({cellAt(0)});
    EXPECT_EQ(typed(), "中");
    // The phrases come first: home, on the grid that lists them.
    EXPECT_EQ(scanner().place().level, ScanLevel::Home);
    EXPECT_EQ(scanner().highlighted(), cells(0, 41));
    EXPECT_EQ(w().cell(1).caption(), "國");
    select();
    choose(cells(0, 5));
    choose({cellAt(1)});
    EXPECT_EQ(typed(), "國");
    // The presses never reached the controls under the pointer: nothing else was typed, and
    // the keyboard never moved the pointer.
    EXPECT_TRUE(kb.desktop->pointerMoves.empty());
    EXPECT_LE(presses,
              11);  // 2 next + 5 selects for the character, 1 next + 3 selects for the phrase
}

TEST_F(Scan, ATakeBackAndAWindowSwitchByScanning) {
    start(ScanMode::Step);
    choose(keys(0, 3));
    choose(keys(0, 0));
    choose({{Kind::Key, 10, false}});
    choose(cells(0, 5));
    choose({cellAt(0)});
    select();  // the phrase grid
    choose(cells(0, 5));
    choose({cellAt(2)});
    EXPECT_EQ(typed(), "中文");
    // The right-button actions stand behind the title; inside, the title carries the mark.
    choose({{Kind::Title, 0, false}});
    EXPECT_EQ(scanner().place().level, ScanLevel::RightButton);
    choose(cells(0, 41));  // a right click on the grid: the phrase goes
    EXPECT_EQ(typed(), "<Backspace>");
    EXPECT_EQ(w().cell(2).caption(), "文");  // the phrase list is back
    choose({{Kind::Title, 0, false}});
    choose(keys(0, 10));  // a right click on a key
    EXPECT_FALSE(w().isVisible());
    ASSERT_TRUE(kb.board().isVisible());
    // The scan goes on over the board.
    EXPECT_EQ(scanner().highlighted().front().composition, true);
}

TEST_F(Scan, UpGoesBackToTheStopLeft) {
    start(ScanMode::Step);
    choose(keys(4, 7));
    choose(keys(5, 5));
    // The column's stops: the keys that hold something, then the way up.
    const std::vector<ScanItem>& items = scanner().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].control, (DwellTarget{Kind::Key, 60, false}));
    EXPECT_EQ(items[1].kind, ScanItem::Kind::Up);
    next();
    select();
    EXPECT_EQ(scanner().place(), (ScanPlace{ScanLevel::KeyBlock, 1}));
    EXPECT_EQ(scanner().highlighted(), keys(5, 5));
}

TEST_F(Scan, AutoScanningMovesByItselfAndAnyButtonSelects) {
    constexpr int kInterval = 300;
    start(ScanMode::Auto, kInterval);
    ASSERT_EQ(scanner().position(), 0);
    // The highlight's moves as the scanner made them: where it went, and when.
    struct Move {
        int position;
        Scanner::Clock::time_point at;
    };
    std::vector<Move> moves{{scanner().position(), scanner().movedAt()}};
    scanner().onMove = [&] { moves.push_back({scanner().position(), scanner().movedAt()}); };
    // Waits (watching every 2 ms, up to a generous deadline) until it has moved n more times.
    auto moveOn = [&](size_t n) {
        const size_t until = moves.size() + n;
        QElapsedTimer waited;
        waited.start();
        while (moves.size() < until && waited.elapsed() < 30 * kInterval) QTest::qWait(2);
        return moves.size() == until;
    };
    // How long the highlight stayed on the stop before the move.
    auto heldMs = [&](size_t move) {
        return std::chrono::duration<double, std::milli>(moves[move].at - moves[move - 1].at)
            .count();
    };
    // Each stop holds the highlight one interval, never less: also the stop after a move that
    // came late, the thread held up (as a busy machine does) past the move's time.
    ASSERT_TRUE(moveOn(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(kInterval + kInterval / 2));
    ASSERT_TRUE(moveOn(2));
    EXPECT_GE(heldMs(2), kInterval + kInterval / 2);
    for (size_t m = 1; m < moves.size(); ++m) {
        EXPECT_EQ(moves[m].position, int(m));
        EXPECT_GE(heldMs(m), kInterval);
    }
    EXPECT_EQ(scanner().highlighted(), keys(4, 7));
    // The right button selects too, and the level it opens starts with a whole interval.
    press(w().title(), Qt::RightButton);
    EXPECT_EQ(scanner().place(), (ScanPlace{ScanLevel::KeyBlock, 1}));
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves.back().position, 0);
    ASSERT_TRUE(moveOn(1));
    EXPECT_EQ(moves.back().position, 1);
    EXPECT_GE(heldMs(moves.size() - 1), kInterval);
}

TEST_F(Scan, LeavingAutoModeLeavesTheHighlightToTheSwitches) {
    constexpr int kInterval = 300;
    start(ScanMode::Auto, kInterval);
    kb.app->setScan(ScanMode::Step, kInterval);
    int moves = 0;
    scanner().onMove = [&] { ++moves; };
    QTest::qWait(3 * kInterval);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(scanner().position(), 0);
    next();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(scanner().position(), 1);
}

TEST_F(Scan, AutoScanningStopsAfterLoopsAndAPressStartsItAgain) {
    constexpr int kInterval = 300;
    start(ScanMode::Auto, kInterval);
    select();  // home's first stop: the grid, whose rows then go round
    ASSERT_EQ(scanner().place().level, ScanLevel::Grid);
    const int stops = int(scanner().items().size());
    QElapsedTimer clock;
    clock.start();
    // Each stop holds the highlight from its own move, so a busy machine's late moves add up:
    // a generous deadline.
    QTRY_VERIFY_WITH_TIMEOUT(!scanner().running(),
                             3 * (Scanner::kLoopsBeforeStop * stops + 3) * kInterval);
    EXPECT_GE(clock.elapsed(), Scanner::kLoopsBeforeStop * stops * kInterval - 50);
    EXPECT_TRUE(scanner().highlighted().empty());
    // Stopped means stopped.
    QTest::qWait(2 * kInterval);
    EXPECT_FALSE(scanner().running());
    // The next press starts at home again and selects nothing.
    select();
    EXPECT_TRUE(scanner().running());
    EXPECT_EQ(scanner().place().level, ScanLevel::Home);
    EXPECT_EQ(scanner().position(), 0);
    EXPECT_EQ(typed(), "");
}

TEST_F(Scan, ScanningAndDwellExcludeEachOther) {
    start(ScanMode::Step);
    EXPECT_FALSE(kb.app->dwell().delay());
    kb.app->setDwell(true, 800);
    EXPECT_EQ(scanner().mode(), ScanMode::Off);
    EXPECT_EQ(kb.app->settings().scanMode, ScanMode::Off);
    EXPECT_TRUE(scanner().highlighted().empty());
    // With scanning off, the pointer and a click work again.
    hover(w().key(10));
    click(w().cell(0));
    EXPECT_EQ(typed(), "中");
    kb.app->setScan(ScanMode::Auto, 700);
    EXPECT_FALSE(kb.app->dwell().delay());
    EXPECT_FALSE(kb.app->settings().dwellOn);
    EXPECT_EQ(scanner().intervalMs(), 700);
    // Both asked for at start: scanning wins.
    TestKeyboard both;
    both.settings.dwellOn = true;
    both.settings.scanMode = ScanMode::Step;
    ASSERT_TRUE(both.start());
    EXPECT_FALSE(both.app->dwell().delay());
    EXPECT_EQ(both.app->scanner().mode(), ScanMode::Step);
}

TEST_F(Scan, TheSwitchKeyIsTakenWhileScanningAndSelects) {
    kb.settings.scanKey = "F9";
    start(ScanMode::Auto, 5000);
    EXPECT_EQ(kb.desktop->switchKey, "F9");
    kb.desktop->pressSwitchKey();
    EXPECT_EQ(scanner().place().level, ScanLevel::Grid);
    kb.app->setScan(ScanMode::Off, 5000);
    EXPECT_TRUE(kb.desktop->switchKey.isEmpty());  // given back to the applications
}

// Auditory scanning, with speech that records what it is asked to say.
class SpokenScan : public Scan {
  protected:
    Heard heard;
    bool readerRunning = false;
    bool speechThere = true;

    void startSpoken(std::optional<bool> speak) {
        kb.write("a3.txt", boardLines({{10, "zhoN"}, {60, "de"}}));
        kb.write("a1.txt", boardLines({{10, "zhong zhou"}, {60, "de di"}}));
        kb.settings.speak = speak;
        kb.beforeStart = [this](KeyboardApp& app) {
            app.setSpeech(
                [this](SpeechLanguage) {
                    if (!speechThere) return OpenedSpeech{nullptr, "no speech service"};
                    return OpenedSpeech{std::make_unique<FakeSpeech>(&heard), {}};
                },
                [this] { return readerRunning; });
        };
        start(ScanMode::Step);
    }
    // What was said since the last call.
    QStringList said() {
        QStringList out = heard.said;
        heard.said.clear();
        return out;
    }
};

// Each stop is said once as the highlight comes to it: a block and the edit row by words of
// their own, a key or a cell by its name, a column by its first key, a row by its first cell.
TEST_F(SpokenScan, EachStopIsSaidOnceAsTheHighlightComesToIt) {
    startSpoken(true);
    ASSERT_TRUE(kb.app->speaking());
    EXPECT_EQ(said(), QStringList{"字格"});  // the first stop, as the scan starts
    for (int i = 0; i < 7; ++i) next();
    EXPECT_EQ(said(), (QStringList{"de", "左區", "中區", "右區", "編輯列", "右鍵", "字格"}));
    next();
    next();
    select();  // the left block: its columns, each called by its first key with a name
    EXPECT_EQ(said(), (QStringList{"de", "左區", "zhong"}));
    // A column without a name (nothing on its keys here) cuts off what was being said.
    EXPECT_EQ(heard.silences, 0);
    next();
    EXPECT_EQ(said(), QStringList{});
    EXPECT_EQ(heard.silences, 1);
}

// What a pick typed and a toggle's new state are said with the stop that follows, in one
// phrase, so that the next stop never has to wait for them.
TEST_F(SpokenScan, APickAndAToggleAreSaidWithTheNextStop) {
    startSpoken(true);
    choose(keys(0, 3));
    choose(keys(0, 0));
    choose({{Kind::Key, 10, false}});
    choose(cells(0, 5));
    said();
    choose({cellAt(0)});
    EXPECT_EQ(typed(), "中");
    EXPECT_EQ(said(), QStringList{"中，字格"});
    choose(scanItems({ScanLevel::Home}, kb.model(w()))[5].highlight);  // the edit row
    said();
    choose({{Kind::LevelToggle, 0, false}});
    EXPECT_EQ(said().last(), "二級，字格");
}

// Unset, speech follows the screen reader when scanning starts; set, the choice holds; off,
// the speech is closed at once, and so it is when the keyboard ends; without speech the
// keyboard scans as before.
TEST_F(SpokenScan, OnWithAScreenReaderUnlessChosenAndClosedWhenOff) {
    struct Case {
        std::optional<bool> speak;
        bool reader;
        bool speaks;
    };
    const Case cases[] = {
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {false, true, false},
        {true, false, true},
    };
    for (const Case& c : cases) {
        TestKeyboard other;
        Heard heardThere;
        other.settings.scanMode = ScanMode::Step;
        other.settings.speak = c.speak;
        other.beforeStart = [&](KeyboardApp& app) {
            app.setSpeech(
                [&](SpeechLanguage) {
                    return OpenedSpeech{std::make_unique<FakeSpeech>(&heardThere), {}};
                },
                [&] { return c.reader; });
        };
        ASSERT_TRUE(other.start());
        EXPECT_EQ(other.app->speaking(), c.speaks) << c.reader;
        EXPECT_EQ(heardThere.said.isEmpty(), !c.speaks) << c.reader;
    }
    readerRunning = true;
    startSpoken(std::nullopt);
    ASSERT_TRUE(kb.app->speaking());
    kb.app->setSpeak(false);
    EXPECT_TRUE(heard.closed);
    EXPECT_EQ(kb.app->settings().speak, false);
    kb.app->setSpeak(true);
    EXPECT_EQ(heard.opened, 2);
    kb.app->setScan(ScanMode::Off, Scanner::kDefaultIntervalMs);
    EXPECT_TRUE(heard.closed);
    kb.app->setScan(ScanMode::Step, Scanner::kDefaultIntervalMs);
    EXPECT_FALSE(heard.closed);
    kb.app.reset();
    EXPECT_TRUE(heard.closed);
}

// Unset, the speech follows the screen reader turned on or off while scanning runs (the
// keyboard started before the reader, as at login); the user's choice holds either way.
TEST_F(SpokenScan, FollowsTheScreenReaderTurnedOnAndOffUnlessChosen) {
    struct Case {
        std::optional<bool> speak;
        bool readerAtStart;
        bool turned;
        bool speaks;
    };
    const Case cases[] = {
        {std::nullopt, false, true, true},
        {std::nullopt, true, false, false},
        {false, false, true, false},
        {true, true, false, true},
    };
    for (const Case& c : cases) {
        TestKeyboard other;
        Heard heardThere;
        other.settings.scanMode = ScanMode::Step;
        other.settings.speak = c.speak;
        other.beforeStart = [&](KeyboardApp& app) {
            app.setSpeech(
                [&](SpeechLanguage) {
                    return OpenedSpeech{std::make_unique<FakeSpeech>(&heardThere), {}};
                },
                [&] { return c.readerAtStart; });
        };
        ASSERT_TRUE(other.start());
        other.app->screenReaderTurned(c.turned);
        EXPECT_EQ(other.app->speaking(), c.speaks) << c.turned;
        EXPECT_EQ(heardThere.opened > 0 && !heardThere.closed, c.speaks) << c.turned;
        other.app->screenReaderTurned(c.turned);  // told twice: nothing more
        EXPECT_EQ(heardThere.opened, c.speaks || c.readerAtStart ? 1 : 0) << c.turned;
    }
    // Not scanning, the reader coming on opens no speech for the scan.
    TestKeyboard idle;
    Heard heardIdle;
    idle.beforeStart = [&](KeyboardApp& app) {
        app.setSpeech(
            [&](SpeechLanguage) {
                return OpenedSpeech{std::make_unique<FakeSpeech>(&heardIdle), {}};
            },
            [] { return false; });
    };
    ASSERT_TRUE(idle.start());
    idle.app->screenReaderTurned(true);
    EXPECT_FALSE(idle.app->speaking());
    EXPECT_EQ(heardIdle.opened, 0);
}

// A toggle's new state is said when it is clicked, while a screen reader runs and only then;
// while auditory scanning speaks, the scan says it with its next stop, and nothing else does.
TEST_F(SpokenScan, AToggleClickedIsSaidOnceWhileAScreenReaderRuns) {
    TestKeyboard other;
    Heard heardThere;
    bool reader = false;
    other.beforeStart = [&](KeyboardApp& app) {
        app.setSpeech(
            [&](SpeechLanguage) {
                return OpenedSpeech{std::make_unique<FakeSpeech>(&heardThere), {}};
            },
            [&] { return reader; });
    };
    ASSERT_TRUE(other.start());
    KeyboardWindow& d = other.direct();
    ControlButton& level = d.controlOf({Kind::LevelToggle, 0, false});
    ControlButton& scheme = d.controlOf({Kind::SchemeToggle, 0, false});
    click(level, Qt::LeftButton);
    EXPECT_EQ(heardThere.opened, 0);  // no screen reader: no speech at all
    reader = true;                    // a reader that was on before the keyboard
    click(level, Qt::LeftButton);
    click(scheme, Qt::LeftButton);
    EXPECT_EQ(heardThere.said, (QStringList{"一級", "拼音"}));
    other.app->screenReaderTurned(false);
    EXPECT_TRUE(heardThere.closed);
    click(level, Qt::LeftButton);
    EXPECT_EQ(heardThere.said.size(), 2);

    readerRunning = true;
    startSpoken(std::nullopt);
    choose(scanItems({ScanLevel::Home}, kb.model(w()))[5].highlight);  // the edit row
    said();
    choose({{Kind::LevelToggle, 0, false}});
    const QStringList spoken = said();
    EXPECT_EQ(spoken.last(), "二級，字格");
    EXPECT_FALSE(spoken.contains("二級"));
}

TEST_F(SpokenScan, WithoutSpeechTheScanGoesOn) {
    speechThere = false;
    startSpoken(true);
    EXPECT_FALSE(kb.app->speaking());
    choose(keys(0, 3));
    EXPECT_EQ(scanner().place().level, ScanLevel::KeyBlock);
}

TEST(ScanOrder, EveryKeyAndCellIsReachableAndEveryLevelLeadsUp) {
    KeyboardModel model(false, "");
    for (int k = 0; k < kKeyCount; ++k) {
        model.tables.boards[0].keys[k] = QString("k%1").arg(k);
        model.tables.boards[0].cells[k] = QString(kCellCount, QChar(0x4E00 + k));
    }
    model.hoverKey(0);
    std::set<int> keys, cells;
    std::function<void(ScanPlace, int)> walk = [&](ScanPlace place, int depth) {
        ASSERT_LE(depth, 3) << "the order nests too deep";
        const std::vector<ScanItem> items = scanItems(place, model);
        ASSERT_FALSE(items.empty());
        if (place.level != ScanLevel::Home) {
            EXPECT_EQ(items.back().kind, ScanItem::Kind::Up);
            EXPECT_EQ(items.back().next, scanParent(place));
        }
        for (const ScanItem& item : items) {
            EXPECT_FALSE(item.highlight.empty());
            if (item.kind == ScanItem::Kind::Group) walk(item.next, depth + 1);
            if (item.kind != ScanItem::Kind::Control || item.button != Button::Left) continue;
            if (item.control.kind == Kind::Key) keys.insert(item.control.index);
            if (item.control.kind == Kind::Cell) cells.insert(item.control.index);
        }
    };
    walk({ScanLevel::Home}, 0);
    EXPECT_EQ(keys.size(), size_t(kKeyCount));
    EXPECT_EQ(cells.size(), size_t(kCellCount));
}

TEST(ScanOptions, CommandLine) {
    struct Case {
        QStringList arguments;
        std::optional<ScanMode> mode;
        std::optional<int> interval;
        int exitCode;  // -1: the keyboard starts
    };
    const Case cases[] = {
        {{"--scan", "step"}, ScanMode::Step, std::nullopt, -1},
        {{"--scan", "auto", "--scan-interval", "300", "--scan-key", "F9"}, ScanMode::Auto, 300, -1},
        {{"--scan", "off", "--dwell", "800"}, ScanMode::Off, std::nullopt, -1},
        {{"--scan", "step", "--dwell", "800"}, std::nullopt, std::nullopt, 2},
        {{"--scan", "sometimes"}, std::nullopt, std::nullopt, 2},
        {{"--scan-interval", "299"}, std::nullopt, std::nullopt, 2},
        {{"--scan-interval", "5001"}, std::nullopt, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parseOptions(QStringList{"qelvan"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        if (c.exitCode >= 0) {
            EXPECT_FALSE(p.options) << what;
            EXPECT_EQ(p.exitCode, c.exitCode) << what;
            continue;
        }
        ASSERT_TRUE(p.options) << what << ": " << p.message.toStdString();
        EXPECT_EQ(p.options->scan, c.mode) << what;
        EXPECT_EQ(p.options->scanIntervalMs, c.interval) << what;
    }
    EXPECT_EQ(parseOptions({"qelvan", "--speak", "on"}).options->speak, true);
    EXPECT_EQ(parseOptions({"qelvan", "--speak", "off"}).options->speak, false);
    EXPECT_EQ(parseOptions({"qelvan"}).options->speak, std::nullopt);
    EXPECT_EQ(parseOptions({"qelvan", "--speak", "loud"}).exitCode, 2);
}

TEST(ScanSettings, KeptBetweenRuns) {
    QTemporaryDir dir;
    SettingsFile file(dir.filePath("qelvan.conf"));
    Settings s;
    s.scanMode = ScanMode::Auto;
    s.scanIntervalMs = 1500;
    s.scanKey = "F9";
    s.speak = false;
    ASSERT_TRUE(file.save(s));
    EXPECT_EQ(SettingsFile(file.path()).load(), s);
    // A hand-edited file with both on: scanning wins.
    s.dwellOn = true;
    ASSERT_TRUE(file.save(s));
    EXPECT_FALSE(SettingsFile(file.path()).load().dwellOn);
}

// speech-dispatcher gone during a scan (ended, restarted): the scan goes on silent, the user is
// told once, and speech is opened again, now and then, until the service answers; then the
// stops are said again, and a second loss is told again.
TEST(ScanSpeechLoss, SilentWhileGoneToldOnceAndBackWhenTheServiceIs) {
    Heard heard;
    bool serviceThere = true;
    qint64 now = 1000;
    QStringList told;
    int attempts = 0;
    ScanSpeech speech([&](const QString& problem) { told << problem; });
    speech.setClock([&] { return now; });
    speech.setOpener([&](SpeechLanguage) {
        ++attempts;
        if (!serviceThere) return OpenedSpeech{nullptr, "speech-dispatcher: not reached"};
        heard.gone = false;
        return OpenedSpeech{std::make_unique<FakeSpeech>(&heard), {}};
    });
    speech.setOn(true, SpeechLanguage::Mandarin);
    speech.arrived("字格");
    EXPECT_EQ(heard.said, QStringList{"字格"});

    heard.gone = true;
    serviceThere = false;
    speech.did("中");
    // Stops every 500 ms: tried again once a retry time has passed, not at each stop.
    for (int i = 0; i < 12; ++i) {
        speech.arrived("左區");
        now += 500;
    }
    EXPECT_FALSE(speech.speaking());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(attempts, 2);  // the first open, and one try 3 s after the loss
    serviceThere = true;
    now += ScanSpeech::kRetryMs;
    speech.arrived("中區");
    EXPECT_TRUE(speech.speaking());
    EXPECT_EQ(heard.said, (QStringList{"字格", "中區"}));  // what was done meanwhile is not
    EXPECT_EQ(told.size(), 1);

    heard.gone = true;
    speech.stopped();
    EXPECT_EQ(told.size(), 2);
}
