// What decoding Big5 costs:
//   BM_DecodePhraseFile  the bundled phrase file (wtt.txt, about 640 KB), decoded in one call as
//                        start-up reads it;
//   BM_DecodeUserDefined as many bytes of user-defined characters only (lead bytes 0x81-0xA0
//                        and 0xFA-0xFE), which the system's converter may reject one by one.

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdlib>

#include "data/big5.h"

using namespace qelvan;

namespace {

QByteArray phraseFile() {
    QFile file(QStringLiteral(QELVAN_TABLES_DIR "/wtt.txt"));
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    return file.readAll();
}

void decode(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state) {
        QString text = decodeBig5(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodePhraseFile(benchmark::State& state) {
    decode(state, phraseFile());
}
BENCHMARK(BM_DecodePhraseFile)->Unit(benchmark::kMillisecond);

void BM_DecodeUserDefined(benchmark::State& state) {
    const qsizetype size = phraseFile().size();
    QByteArray bytes;
    bytes.reserve(size);
    const char leads[] = {'\x81', '\x8E', '\xA0', '\xFA', '\xFE'};
    for (int i = 0; bytes.size() < size; ++i) {
        bytes += leads[i % sizeof leads];
        bytes += char(i % 2 ? 0x40 + i % 63 : 0xA1 + i % 94);
        if (i % 20 == 19) bytes += "\r\n";
    }
    decode(state, bytes);
}
BENCHMARK(BM_DecodeUserDefined)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
