// Typing through the X11 backend into a real Qt line edit in another process (the project's
// qelvan_qt_target in --echo mode, which prints its text on each Enter):
//   latency: from send() until the target has printed the text, for a key on the keymap, a
//            Chinese character already bound to a slot, and a new Chinese character each time;
//   throughput: 1,000 distinct Chinese characters in one send, characters per second until
//            all of them have arrived.
// Run on an X desktop, e.g. tests/desktop/run-desktop.sh BUILD/bench/typing/qelvan_bench_typing

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "x11_probe.h"

using namespace qelvan;

namespace {

struct Target {
    QProcess process;
    WindowHandle window = 0;
    std::unique_ptr<Desktop> desktop = createSystemDesktop();
    std::unique_ptr<KeystrokeSender> sender = createSystemKeystrokeSender();

    bool start() {
        process.start(QStringLiteral(QELVAN_QT_TARGET),
                      {"--echo", "--title", "qelvan-bench-target"});
        if (!process.waitForStarted(5000)) return false;
        window = findWindowByTitle("qelvan-bench-target", 10000);
        return window != 0;
    }
    ~Target() {
        process.kill();
        process.waitForFinished(2000);
    }

    // Types the text and Enter; the seconds until the target printed exactly that text, or a
    // negative number when it printed something else or nothing.
    double typeAndWait(const QString& sequence, const QString& expected) {
        desktop->activate(window);
        QElapsedTimer timer;
        timer.start();
        if (!sender->send(sequence + "~")) return -1;
        QByteArray line;
        while (!line.endsWith('\n')) {
            if (!process.waitForReadyRead(10000)) return -1;
            line += process.readLine();
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        return QString::fromUtf8(line.chopped(1)) == expected ? seconds : -1;
    }
};

Target* target = nullptr;

// Distinct CJK characters, a new one on every call.
QString nextChinese() {
    static char32_t next = 0x4E00;
    char32_t c = next;
    next = next >= 0x9F00 ? 0x4E00 : next + 7;
    return QString::fromUcs4(&c, 1);
}

void run(benchmark::State& state, const std::function<QString()>& text) {
    for (auto _ : state) {
        const QString t = text();
        const double seconds = target->typeAndWait(t, t);
        if (seconds < 0) {
            state.SkipWithError("the target did not receive the text");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_LatencyKeyOnKeymap(benchmark::State& state) {
    run(state, [] { return QStringLiteral("a"); });
}
void BM_LatencyChineseAlreadyBound(benchmark::State& state) {
    run(state, [] { return QStringLiteral("中"); });
}
void BM_LatencyChineseNew(benchmark::State& state) {
    run(state, nextChinese);
}

void BM_Throughput1000Chinese(benchmark::State& state) {
    for (auto _ : state) {
        QString text;
        for (int i = 0; i < 1000; ++i) text += nextChinese();
        const double seconds = target->typeAndWait(text, text);
        if (seconds < 0) {
            state.SkipWithError("the target did not receive all 1000 characters in order");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["chars_per_s"] =
        benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LatencyKeyOnKeymap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LatencyChineseAlreadyBound)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_LatencyChineseNew)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Throughput1000Chinese)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run this through tests/desktop/run-desktop.sh\n");
        return 77;
    }
    Target t;
    if (!t.start()) {
        std::fprintf(stderr, "the Qt target did not start\n");
        return 1;
    }
    target = &t;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    target = nullptr;
    return 0;
}
