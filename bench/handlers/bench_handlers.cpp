// What a pointer movement costs the keyboard, on the bundled tables and the fake desktop:
//   BM_FirstKeyHover  the first movement over a key of a freshly started keyboard: the capture
//                     rule brings the composition board (its window and a second reading of
//                     every table file) and the grid fills with the key's group; "/drawn" also
//                     runs the event loop once, so the changed controls are painted;
//   BM_KeyHover       from key to key, over the 121 keys in turn;
//   BM_CellHover      over the 42 cells of a full group, looking up each character's hint:
//                     "/bundled" in the bundled hint list, "/hints_last_of_20000" in a list of
//                     20,000 lines that has the group's hints at its end (the longest search);
//   BM_KeyHoverDrawn  from key to key with the painting each movement brings (the changed
//                     controls and the background under them);
//   BM_FullPaint      the whole direct window painted at once, as when it is first shown;
//   "zoom:2" runs the hovers on a keyboard at twice its size;
//   BM_DwellClick     a dwell click of 800 ms: the time from the user's last movement to the
//                     click, with how late it came (the "late_ms" counter).
// Offscreen unless QT_QPA_PLATFORM says otherwise; tools/bench-desktop.sh also runs it on Xvfb.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "app/keyboard_app.h"
#include "data/characters.h"
#include "data/learned_store.h"
#include "data/learned_words.h"
#include "data/table_files.h"
#include "platform/fake/fake_desktop.h"

using namespace qelvan;

namespace {

// The resident memory of this process, in kB (Linux; 0 elsewhere).
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

constexpr int kFullGroupKey = 10;  // its group fills all 42 cells in the bundled tables

std::unique_ptr<KeyboardApp> startKeyboard(const QString& tables, double zoom = 1) {
    auto desktop = std::make_unique<FakeDesktop>();
    desktop->foreground = 4242;
    Settings settings;
    settings.zoom = zoom;
    auto app = std::make_unique<KeyboardApp>(
        std::move(desktop), std::make_unique<FakeKeystrokeSender>(), QDir(tables),
        [](const TableFileError&) {}, settings);
    if (!app->start()) return nullptr;
    QCoreApplication::processEvents();
    app->readPhrases(app->direct());  // as soon after the first drawing
    return app;
}

// The bundled tables with a hint list of 20,000 lines whose last 42 are the hints of the full
// group's characters.
QString tablesWithLongHintList(QTemporaryDir& dir) {
    const QDir bundled(QStringLiteral(QELVAN_TABLES_DIR));
    for (const char* name : kTableFileNames)
        QFile::copy(bundled.filePath(QString::fromLatin1(name)), dir.filePath(name));
    auto app = startKeyboard(dir.path());
    const QStringList group =
        splitCharacters(app->direct().model.tables.boards[0].cells[kFullGroupKey]);
    QFile hints(dir.filePath("wttp.txt"));
    hints.remove();
    hints.open(QIODevice::WriteOnly);
    hints.write("\xEF\xBB\xBF");
    const int filler = 20000 - int(group.size());
    for (int i = 0; i < filler; ++i)  // CJK extension A: never in a group of the bundled set
        hints.write((QString(QChar(0x3400 + i % 6000)) + QStringLiteral("ㄅㄆㄇ\n")).toUtf8());
    for (const QString& c : group) hints.write((c + QStringLiteral("ㄈㄉ\n")).toUtf8());
    return dir.path();
}

void BM_FirstKeyHover(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = startKeyboard(QStringLiteral(QELVAN_TABLES_DIR));
        if (!app) {
            state.SkipWithError("the bundled tables could not be read");
            return;
        }
        KeyboardWindow& w = app->directWindow();
        WindowInput& input = *app->direct().input;
        state.ResumeTiming();
        input.hoverKey(kFullGroupKey);
        if (drawn) QCoreApplication::processEvents();
        state.PauseTiming();
        if (!app->hasCompositionBoard() || w.cell(41).caption().isEmpty())
            state.SkipWithError("the first hover did not bring the board and fill the grid");
        app.reset();
        state.ResumeTiming();
    }
}

void BM_KeyHover(benchmark::State& state) {
    auto app = startKeyboard(QStringLiteral(QELVAN_TABLES_DIR), double(state.range(0)));
    WindowInput& input = *app->direct().input;
    input.hoverKey(0);
    int k = 0;
    for (auto _ : state) {
        input.hoverKey(k);
        k = (k + 1) % kKeyCount;
    }
}

void BM_KeyHoverDrawn(benchmark::State& state) {
    auto app = startKeyboard(QStringLiteral(QELVAN_TABLES_DIR), double(state.range(0)));
    WindowInput& input = *app->direct().input;
    input.hoverKey(0);
    QCoreApplication::processEvents();
    int k = 1;
    for (auto _ : state) {
        input.hoverKey(k);
        QCoreApplication::processEvents();
        k = (k + 1) % kKeyCount;
    }
}

void BM_FullPaint(benchmark::State& state) {
    auto app = startKeyboard(QStringLiteral(QELVAN_TABLES_DIR), double(state.range(0)));
    KeyboardWindow& w = app->directWindow();
    for (auto _ : state) {
        w.update();
        QCoreApplication::processEvents();
    }
}

void BM_CellHover(benchmark::State& state, bool longList) {
    QTemporaryDir dir;
    const QString tables =
        longList ? tablesWithLongHintList(dir) : QStringLiteral(QELVAN_TABLES_DIR);
    auto app = startKeyboard(tables, double(state.range(0)));
    KeyboardWindow& w = app->directWindow();
    WindowInput& input = *app->direct().input;
    input.hoverKey(kFullGroupKey);
    const QString groupTitle = w.title().caption();
    state.counters["hint_lines"] = app->direct().model.tables.hintCount;
    int cell = 0;
    for (auto _ : state) {
        input.hoverCell(cell);
        cell = (cell + 1) % kCellCount;
    }
    if (w.title().caption() == groupTitle) state.SkipWithError("no hint was found");
}

BENCHMARK(BM_FirstKeyHover)
    ->ArgName("drawn")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
void BM_DwellClick(benchmark::State& state) {
    constexpr int kDwellMs = 800;
    QElapsedTimer clock;
    std::optional<qint64> clickedAt;
    DwellClicker dwell(DwellClicker::Actions{
        [&](DwellTarget, Button) { clickedAt = clock.nsecsElapsed(); }, [](DwellTarget, Button) {},
        [](std::optional<DwellTarget>, double) {}, [](bool) {}});
    dwell.setDelay(kDwellMs);
    const DwellTarget cell{DwellTarget::Kind::Cell, 0, false};
    double lateMs = 0;
    int x = 0;
    for (auto _ : state) {
        clickedAt.reset();
        dwell.pointerAt(std::nullopt, QPoint(x += 50, 0));
        clock.start();
        dwell.pointerAt(cell, QPoint(x += 50, 0));
        while (!clickedAt) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = *clickedAt / 1e6;
        state.SetIterationTime(ms / 1000);
        lateMs = std::max(lateMs, ms - kDwellMs);
    }
    state.counters["late_ms_max"] = lateMs;
}

BENCHMARK(BM_KeyHover)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyHoverDrawn)->ArgName("zoom")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPaint)->ArgName("zoom")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CellHover, bundled, false)
    ->ArgName("zoom")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CellHover, hints_last_of_20000, true)
    ->ArgName("zoom")
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DwellClick)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A learned-words file of about n entries: words of two to four characters of the full group,
// half of them words, half what followed one of them.
QString learnedSample(QTemporaryDir& dir, const QStringList& characters, int n) {
    std::vector<LearnedChange> changes;
    QStringList words;
    std::uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < n / 2; ++i) {
        QString w;
        for (int k = 0; k < 2 + int(next() % 3); ++k) w += characters[next() % characters.size()];
        words << w;
        LearnedChange c;
        c.word = w;
        c.uses = 1 + int(next() % 40);
        c.at = 1700000000 + next() % 10000000;
        changes.push_back(c);
    }
    for (int i = 0; i < n / 2; ++i) {
        LearnedChange c;
        c.kind = LearnedChange::Kind::Next;
        c.word = words[next() % words.size()];
        c.next = words[next() % words.size()];
        c.count = 1 + int(next() % 9);
        c.at = 1700000000 + next() % 10000000;
        changes.push_back(c);
    }
    LearnedWords all(n);
    for (const LearnedChange& c : changes) all.apply(c);
    const QString path = dir.filePath("learned-words.txt");
    LearnedStore(path).rewrite(all);
    return path;
}

QStringList fullGroup() {
    TableData data;
    loadTables(QDir(QStringLiteral(QELVAN_TABLES_DIR)), data);
    return splitCharacters(data.boards[0].cells[kFullGroupKey]);
}

//   BM_LearnedLoad/100000  reading a file of 100,000 learned entries (off the main thread in
//                          the keyboard), with the resident memory it took ("rss_mb")
void BM_LearnedLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = learnedSample(dir, fullGroup(), int(state.range(0)));
    // The memory of the first reading: later ones reuse what the allocator kept.
    std::optional<double> grew;
    for (auto _ : state) {
        const long before = residentKb();
        LearnedWords words;
        LearnedStore store(path);
        store.load(words);
        benchmark::DoNotOptimize(words.entryCount());
        if (!grew) grew = double(residentKb() - before) / 1024;
    }
    state.counters["rss_mb"] = grew.value_or(0);
}
BENCHMARK(BM_LearnedLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

//   BM_PickLearned/100000  a character picked with 100,000 learned entries: the learned words
//                          of the character first in its phrase list
void BM_PickLearned(benchmark::State& state) {
    QTemporaryDir dir;
    const QStringList group = fullGroup();
    LearnedWords words;
    LearnedStore(learnedSample(dir, group, int(state.range(0)))).load(words);
    auto app = startKeyboard(QStringLiteral(QELVAN_TABLES_DIR));
    KeyboardModel& model = app->direct().model;
    model.setLearning(&words);
    int cell = 0;
    for (auto _ : state) {
        model.hoverKey(kFullGroupKey);
        benchmark::DoNotOptimize(model.pick(cell));
        cell = (cell + 1) % kCellCount;
        state.PauseTiming();
        words.takeUnsaved();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickLearned)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
