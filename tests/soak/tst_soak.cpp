// A long session of random use: pointer movements and button presses over both windows on
// the fake desktop, with the keyboard's invariants checked after every one.
//
// The handlers pause before they type (pause() keeps the event loop running for tens of
// milliseconds), which would make 100,000 events take over an hour. This test links its own
// pause() in place of the keyboard's: instead of waiting, it sometimes delivers another random
// event right there, as a user's next movement or click would arrive during the wait. The
// handlers themselves run unchanged, through the same mouse events the window system sends.
//
// QELVAN_SOAK_SEED and QELVAN_SOAK_EVENTS change the seed and the number of events.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>
#include <QSystemTrayIcon>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "output/pause.h"
#include "output/send_text.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

std::function<void(float)> pauseHook;

}  // namespace

void qelvan::pause(float seconds) {
    if (pauseHook) pauseHook(seconds);
}

namespace {

constexpr WindowHandle kOutsideWindows[] = {4242, 4343, 4444};
constexpr int kBackCell = 20;

// Every text a window may send that is not a cell's caption.
const QStringList kEditSequences = {"{ESC}",  "\b",      "{DELETE}", "\t",     " ",   "\r",
                                    "{left}", "{RIGHT}", "{UP}",     "{DOWN}", "^(v)"};

// Records each send and checks it against what the direct window's cells showed when a button
// went down on them since the last check: a pick types what was under the pointer then (the
// composition board types into its own text box; only its Send reaches this sender).
class CheckingSender : public FakeKeystrokeSender {
  public:
    KeyboardApp* app = nullptr;
    QSet<QString> shownAtPress;
    QStringList wrongSends;
    std::map<QString, int> kinds;

    bool send(QStringView sequence) override {
        const QString s = sequence.toString();
        if (kEditSequences.contains(s)) {
            ++kinds[s == "\b" ? "backspace" : s == "^(v)" ? "paste" : "edit key"];
        } else if (app && shownAtPress.contains(s)) {
            ++kinds["cell"];
        } else if (app && s == "&" && isAmpersandGroup()) {
            // The ampersand cell is a place, not a caption: in its key's group it types "&"
            // whatever the view shows there.
            ++kinds["ampersand"];
        } else {
            wrongSends << s;
        }
        return FakeKeystrokeSender::send(sequence);
    }

  private:
    bool isAmpersandGroup() const {
        const KeyboardModel& m = app->direct().model;
        return m.currentKey() == m.board().ampersandKey;
    }
};

// A table set that reaches every view: groups of characters that head phrases (some of four
// characters), characters outside the BMP, symbols that are key-sequence syntax, hints.
void writeTables(const QString& dir, std::mt19937& rng) {
    QStringList pool;
    for (int i = 0; i < 90; ++i) pool << QString(QChar(0x4E00 + 37 * i));
    pool << QString::fromUcs4(U"\U00020000") << QString::fromUcs4(U"\U00020001") << "&"
         << "+";
    auto pick = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += pool[rng() % pool.size()];
        return s;
    };
    const char* boards[4][3] = {{"a1.txt", "a2.txt", "a3.txt"},
                                {"b1.txt", "b2.txt", "b3.txt"},
                                {"c1.txt", "c2.txt", "c3.txt"},
                                {"d1.txt", "d2.txt", "d3.txt"}};
    for (auto& files : boards) {
        QMap<int, QString> titles, cells, keys;
        for (int k = 0; k < kKeyCount; ++k) {
            titles[k] = QString("組%1").arg(k);
            cells[k] = pick(rng() % 43);
            keys[k] = pick(1 + rng() % 5);
        }
        writeTable(dir, files[0], boardLines(titles));
        writeTable(dir, files[1], boardLines(cells));
        writeTable(dir, files[2], boardLines(keys));
    }
    // Phrases in runs of one head, the heads in pool order; one head opens two runs.
    QStringList phrases;
    for (int i = 0; i < 80; ++i)
        for (int n = 1 + rng() % 6; n > 0; --n) phrases << pool[i] + pick(1 + rng() % 3);
    phrases << " 註" << pool[3] + "尾";
    writeTable(dir, "wtt.txt", phrases);
    QStringList hints;
    for (int i = 0; i < 60; ++i) hints << pool[rng() % pool.size()] + pick(rng() % 4);
    writeTable(dir, "wttp.txt", hints);
    writeTable(dir, "e.txt",
               {"，。、；：？！…—「」『』（）+^%~(){}&〈〉《》【】〔〕︰；｛｝＋－×÷＝≠"});
    writeTable(dir, "G.txt", {"歡迎使用"});
}

class Soak {
  public:
    // learned: where the keyboard keeps the words it learns; empty: it learns nothing.
    explicit Soak(unsigned seed, const QString& learned = {}) : rng_(seed) {
        writeTables(dir_.path(), rng_);
        auto desktop = std::make_unique<FakeDesktop>();
        auto sender = std::make_unique<CheckingSender>();
        desktop_ = desktop.get();
        sender_ = sender.get();
        app_ = std::make_unique<KeyboardApp>(
            std::move(desktop), std::move(sender), QDir(dir_.path()),
            [this](const TableFileError& e) { tableError_ = e.message(); });
        if (!learned.isEmpty()) app_->useLearnedWords(learned);
        started_ = app_->start();
        sender_->app = app_.get();
        desktop_->foreground = kOutsideWindows[0];
        pauseHook = [this](float) { duringPause(); };
    }
    ~Soak() { pauseHook = nullptr; }

    bool started() const { return started_; }
    QString tableError() const { return tableError_; }

    // A broken invariant: what (the same for every time it breaks) and the particulars.
    struct Finding {
        std::string what;
        std::string detail;
    };

    // One event from the user at the top level, then the invariants; an empty result when
    // they hold.
    std::vector<Finding> step() {
        if (burstLeft_ > 0) {
            --burstLeft_;
            syncDesktop();
            settlePointer();
            // A long run of symbols never clicks the back cell.
            const int cell = rng_() % (kCellCount - 1);
            click(shown().cell(cell < kBackCell ? cell : cell + 1), Qt::LeftButton);
        } else if (chance(1, 2500)) {
            startBurst();
        } else {
            randomEvent();
        }
        if (++events_ % 64 == 0) QCoreApplication::processEvents();  // paints and timers
        return checkInvariants();
    }

    std::string trace() const {
        std::string out;
        for (const QString& t : trace_) out += "\n    " + t.toStdString();
        return out;
    }

    void report() const {
        std::printf("soak: %d events, %d inside pauses, %zu sends by kind:", events_, nested_,
                    sender_->kinds.size());
        for (const auto& [kind, n] : sender_->kinds) std::printf(" %s %d", qPrintable(kind), n);
        std::printf("; deepest undo %d, %d switches\n", deepest_, switches_);
    }

    // What a meaningful soak must have gone through.
    std::string coverage() const {
        std::string missing;
        auto need = [&](bool seen, const char* what) {
            if (!seen) missing += std::string(" ") + what;
        };
        need(seen_.count("phrase list"), "phrase-list");
        need(seen_.count("after phrase"), "after-phrase");
        need(seen_.count("symbol page"), "symbol-page");
        need(deepest_ == UndoRecord::kLimit + 1, "undo-depth-limit");
        need(switches_ > 10 && seen_.count("board shown"), "switches");
        need(nested_ > 100, "events-inside-pauses");
        for (const char* kind : {"cell", "edit key", "backspace", "paste"})
            need(sender_->kinds.count(kind), kind);
        return missing;
    }

  private:
    bool chance(int n, int outOf) { return int(rng_() % outOf) < n; }
    template <typename T>
    const T& oneOf(std::initializer_list<T> items) {
        return items.begin()[rng_() % items.size()];
    }

    KeyboardWindow& direct() { return app_->directWindow(); }
    // The window the pointer is over: the one that is shown.
    KeyboardWindow& shown() {
        if (app_->hasCompositionBoard() && app_->compositionBoard().isVisible())
            return app_->compositionBoard();
        return direct();
    }

    // The last events, for the report of a broken invariant.
    void note(const QString& what) {
        trace_.push_back(QString(inPause_ * 2, ' ') +
                         (shown().isComposition() ? "board: " : "direct: ") + what);
        if (trace_.size() > 40) trace_.pop_front();
    }
    QString nameOf(const void* w) {
        KeyboardWindow& k = shown();
        for (int i = 0; i < kCellCount; ++i)
            if (w == &k.cell(i)) return QString("cell %1 \"%2\"").arg(i).arg(k.cell(i).caption());
        for (int i = 0; i < kKeyCount; ++i)
            if (w == &k.key(i)) return QString("key %1").arg(i);
        if (w == &k) return "background";
        for (int id = int(ControlId::Title); id <= int(ControlId::Close); ++id)
            if (w == k.control(ControlId(id))) return QString("control %1").arg(id);
        return "something else";
    }

    // The window system's side of the pointer: a control gets a movement when the pointer
    // enters it, also when the keyboard moves the pointer itself or shows the other window
    // under it; a click is on the control the pointer is on.
    void syncDesktop() {
        for (KeyboardWindow* w :
             {&direct(), app_->hasCompositionBoard() ? &app_->compositionBoard()
                                                     : static_cast<KeyboardWindow*>(nullptr)}) {
            if (!w) continue;
            const QRect g = w->geometry();
            desktop_->rects[w->handle()] = {g.left(), g.top(), g.left() + g.width(),
                                            g.top() + g.height()};
        }
    }
    // Where the test helpers point: a control's middle, a window's background.
    static QPoint globalPoint(ControlButton& c) {
        return c.surface()->mapToGlobal(c.pos() + QPoint(c.width() / 2, c.height() / 2));
    }
    static QPoint globalPoint(KeyboardWindow& w) {
        return w.mapToGlobal(QPoint(3, w.height() / 2));
    }
    static QWidget* windowOf(ControlButton& c) { return c.surface(); }
    static QWidget* windowOf(KeyboardWindow& w) { return &w; }
    template <typename Spot>
    void moveTo(Spot& w) {
        pointer_ = globalPoint(w);
        under_ = &w;
        note("move onto " + nameOf(&w));
        hover(w);
    }
    void settlePointer() {
        bool moved = false;
        if (desktop_->pointerMoves.size() > movesSeen_) {
            const auto [x, y] = desktop_->pointerMoves.back();
            pointer_ = QPoint(x, y);
            moved = true;
        }
        movesSeen_ = desktop_->pointerMoves.size();
        KeyboardWindow& w = shown();
        if (&w != lastShown_) moved = true;
        lastShown_ = &w;
        if (!moved) return;
        const QPoint local = w.mapFromGlobal(pointer_);
        under_ = nullptr;
        if (!w.rect().contains(local)) return;
        if (const KeyboardWindow::Placed* c = w.controlAt(local)) {
            under_ = c->control;
            note("pointer put on " + nameOf(c->control));
            hover(*c->control);
        } else if (w.childAt(local)) {
            under_ = w.childAt(local);  // the text box
        } else {
            under_ = &w;
            note("pointer put on " + nameOf(&w));
            hover(w);
        }
    }
    template <typename Spot>
    void click(Spot& w, Qt::MouseButton b) {
        if (under_ != &w) moveTo(w);
        note(QString(b == Qt::LeftButton    ? "left"
                     : b == Qt::RightButton ? "right"
                                            : "middle") +
             " click " + nameOf(&w));
        if (windowOf(w) == &direct())
            for (int i = 0; i < kCellCount; ++i)
                sender_->shownAtPress.insert(escapeForSending(direct().cell(i).caption()));
        press(w, b);
        release(w, b);
    }
    // Drags the window by its background.
    void drag(KeyboardWindow& w) {
        if (under_ != &w) moveTo(w);
        note("drag the background");
        press(w, Qt::LeftButton);
        const QPointF from(w.width() / 2.0, w.height() / 2.0);
        const QPointF by(int(rng_() % 41) - 20, int(rng_() % 41) - 20);
        QMouseEvent move(QEvent::MouseMove, from + by, w.mapToGlobal(from) + by, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
        release(w, Qt::LeftButton);
        syncDesktop();
        under_ = nullptr;
    }

    // Button codes as the window system gives them: mostly left, sometimes right or middle.
    Qt::MouseButton someButton(int right, int middle) {
        const int r = rng_() % 100;
        return r < middle           ? Qt::MiddleButton
               : r < middle + right ? Qt::RightButton
                                    : Qt::LeftButton;
    }

    void randomEvent() {
        syncDesktop();
        settlePointer();
        KeyboardWindow& w = shown();
        const int r = rng_() % 1000;
        if (r < 200) {
            const int key = rng_() % kKeyCount;
            moveTo(w.key(key));
        } else if (r < 350) {
            moveTo(w.cell(rng_() % kCellCount));
        } else if (r < 380) {
            moveTo(w.title());
        } else if (r < 400) {
            moveTo(w);  // the background
        } else if (r < 650) {
            click(w.cell(rng_() % kCellCount), someButton(18, 6));
        } else if (r < 720) {
            // A key: left hands the output back, right switches on its release.
            const Qt::MouseButton b = someButton(40, 10);
            click(w.key(rng_() % kKeyCount), b);
            if (b == Qt::RightButton) ++switches_;
        } else if (r < 830) {
            static constexpr ControlId kEdits[] = {
                ControlId::Esc,        ControlId::Backspace, ControlId::Delete,
                ControlId::Space,      ControlId::Enter,     ControlId::ArrowLeft,
                ControlId::ArrowRight, ControlId::ArrowUp,   ControlId::ArrowDown};
            click(*w.control(kEdits[rng_() % std::size(kEdits)]), someButton(10, 5));
        } else if (r < 870) {
            // Tab on the direct window; Send (left) and put back (right) on the board.
            click(*w.control(ControlId::TabOrSend), someButton(30, 0));
        } else if (r < 900) {
            click(*w.control(oneOf({ControlId::LevelToggle, ControlId::SchemeToggle})),
                  Qt::LeftButton);
        } else if (r < 910) {
            // The background: drag the window a little.
            drag(w);
        } else if (r < 915) {
            // Without a tray the minimise button only waits; with one the window would hide.
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                click(*w.control(ControlId::Minimise), Qt::LeftButton);
        } else if (r < 950) {
            // Another window comes to the front: an application, a keyboard window, nothing.
            desktop_->foreground = chance(1, 2)   ? kOutsideWindows[rng_() % 3]
                                   : chance(1, 3) ? 0
                                   : chance(1, 2) ? w.handle()
                                                  : desktop_->root;
            note(QString("foreground %1").arg(desktop_->foreground));
        } else {
            // Typing a run of characters, as a user does most of the time.
            for (int n = 1 + rng_() % 6; n > 0; --n)
                click(w.cell(rng_() % kCellCount), Qt::LeftButton);
        }
    }

    // Events that arrive while a handler waits: any event but another long burst.
    void duringPause() {
        if (inPause_ >= 2 || burstLeft_ > 0 || !chance(15, 100)) return;
        ++inPause_;
        ++nested_;
        randomEvent();
        --inPause_;
    }

    // A long session on one group without a key hover: a phrase, its symbol page, and then
    // more clicks than the undo depth holds.
    void startBurst() {
        KeyboardWindow& w = shown();
        moveTo(w.key(rng_() % kKeyCount));
        int origin = -1;  // the character whose phrases are listed
        for (int i = 0; i < kCellCount && model(w).view() == GridView::Group; ++i) {
            click(w.cell(i), Qt::LeftButton);
            origin = i;
        }
        for (int i = 0; i < kCellCount && model(w).view() == GridView::PhraseList; ++i)
            if (i != origin) click(w.cell(i), Qt::LeftButton);
        burstLeft_ = 450;
    }

    const KeyboardModel& model(KeyboardWindow& w) {
        return w.isComposition() ? app_->board().model : app_->direct().model;
    }

    void checkWindow(KeyboardWindow& w, const char* name, std::vector<Finding>& out) {
        const KeyboardModel& m = model(w);
        auto fail = [&](const std::string& what, const std::string& detail = {}) {
            out.push_back({std::string(name) + ": " + what, detail});
        };
        if (m.undoDepth() < 0 || m.undoDepth() > UndoRecord::kLimit + 1)
            fail("undo depth out of bounds", std::to_string(m.undoDepth()));
        // Between events the window shows its model.
        for (int i = 0; i < kCellCount; ++i) {
            if (w.cell(i).caption() != m.cell(i).text || w.cell(i).fontSize() != m.cell(i).points)
                fail("a cell not drawn as the model has it", std::to_string(i));
        }
        if (w.title().caption() != m.title()) fail("the title not drawn as the model has it");
        if (m.view() == GridView::SymbolPage &&
            w.cell(kBackCell).caption() != QStringLiteral("返回"))
            fail("symbol page without its back cell", w.cell(kBackCell).caption().toStdString());
        int whiteKeys = 0, litCells = 0;
        for (int k = 0; k < kKeyCount; ++k) whiteKeys += w.key(k).backColour() == 0xFFFFFF;
        for (int i = 0; i < kCellCount; ++i) litCells += w.cell(i).backColour() == 0x80FFFF;
        if (whiteKeys > 1 || litCells > 1)
            fail("more than one hovered key or cell",
                 std::to_string(whiteKeys) + " keys, " + std::to_string(litCells) + " cells");
        const WindowHandle target =
            w.isComposition() ? app_->board().target.window() : app_->direct().target.window();
        if (target == direct().handle() || target == desktop_->root ||
            (app_->hasCompositionBoard() && target == app_->compositionBoard().handle()))
            fail("a keyboard window or the desktop as the target");

        deepest_ = std::max<int>(deepest_, m.undoDepth());
        if (m.view() == GridView::PhraseList) seen_.insert("phrase list");
        if (m.view() == GridView::AfterPhrase) seen_.insert("after phrase");
        if (m.view() == GridView::SymbolPage) seen_.insert("symbol page");
    }

    std::vector<Finding> checkInvariants() {
        std::vector<Finding> out;
        checkWindow(direct(), "direct window", out);
        const bool board = app_->hasCompositionBoard();
        if (board) checkWindow(app_->compositionBoard(), "composition board", out);
        const bool boardShown = board && app_->compositionBoard().isVisible();
        if (direct().isVisible() == boardShown)
            out.push_back({boardShown ? "both windows shown" : "no window shown", {}});
        if (boardShown) seen_.insert("board shown");
        for (const QString& s : sender_->wrongSends)
            out.push_back({"sent a text that no cell or edit key holds", s.toStdString()});
        sender_->wrongSends.clear();
        sender_->shownAtPress.clear();
        // The fakes keep everything; only the checks above need it.
        sender_->clear();
        desktop_->activations.clear();
        // A pointer movement not yet delivered stays for the next event.
        if (desktop_->pointerMoves.size() > movesSeen_)
            desktop_->pointerMoves.erase(desktop_->pointerMoves.begin(),
                                         desktop_->pointerMoves.end() - 1);
        else
            desktop_->pointerMoves.clear();
        movesSeen_ = 0;
        desktop_->topmostCalls.clear();
        return out;
    }

    std::mt19937 rng_;
    QTemporaryDir dir_;
    FakeDesktop* desktop_ = nullptr;
    CheckingSender* sender_ = nullptr;
    std::unique_ptr<KeyboardApp> app_;
    bool started_ = false;
    QString tableError_;

    int events_ = 0;
    int nested_ = 0;
    int inPause_ = 0;
    int burstLeft_ = 0;
    int switches_ = 0;
    int deepest_ = 0;
    std::set<std::string> seen_;
    std::deque<QString> trace_;
    QPoint pointer_;
    const void* under_ = nullptr;
    std::size_t movesSeen_ = 0;
    KeyboardWindow* lastShown_ = nullptr;
};

int fromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

}  // namespace

void soakWith(const QString& learned, int defaultEvents) {
    const unsigned seed = unsigned(fromEnvironment("QELVAN_SOAK_SEED", 20240611));
    const int events = fromEnvironment("QELVAN_SOAK_EVENTS", defaultEvents);
    Soak soak(seed, learned);
    ASSERT_TRUE(soak.started()) << soak.tableError().toStdString();

    // The soak goes on after an invariant breaks, so one run tells every kind of break; each
    // is reported once, with the events that led to it.
    std::map<std::string, std::string> broken;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= events; ++i) {
        for (const auto& f : soak.step()) {
            if (broken.count(f.what)) continue;
            broken[f.what] =
                "first after event " + std::to_string(i) + " (seed " + std::to_string(seed) + ")" +
                (f.detail.empty() ? "" : ": " + f.detail) + "\n  last events:" + soak.trace();
        }
    }
    soak.report();
    std::printf("soak: %.1f s\n", clock.elapsed() / 1000.0);
    for (const auto& [what, where] : broken) ADD_FAILURE() << what << ", " << where;
    if (events >= 100000 && learned.isEmpty()) {
        EXPECT_EQ(soak.coverage(), "") << "the soak never reached these";
    }
}

TEST(Soak, RandomUseOfBothWindowsKeepsEveryInvariant) {
    soakWith({}, 100000);
}

// The same with learning on: what is offered changes with every pick, and every take-back
// takes its lesson back.
TEST(Soak, RandomUseWhileLearningKeepsEveryInvariant) {
    QTemporaryDir data;
    soakWith(data.filePath("learned-words.txt"), 40000);
}
