// qelvan_tablegen: generates the keyboard's bundled table set from open data that Debian
// packages (unicode-data, rime-essay, rime-data-luna-pinyin, rime-data-terra-pinyin).
//
//   qelvan_tablegen [--unicode-dir DIR] [--rime-dir DIR] [--captions pinyin|zhuyin] [--stats]
//                   OUTPUT_DIR

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "big5_repertoire.h"
#include "generator.h"
#include "source_files.h"
#include "sources.h"
#include "table_writer.h"

namespace {

// `phonetic` names the phonetic boards: pinyin or zhuyin.
void printStats(const tablegen::Stats& s, const char* phonetic) {
    std::printf("Big5 hanzi:                 %d\n", s.big5Hanzi);
    std::printf("hanzi placed (any board):   %d\n", s.placed);
    std::printf("  %s I / I+II:          %d / %d\n", phonetic, s.perBoard[0], s.perBoard[1]);
    std::printf("  radical I / I+II:         %d / %d\n", s.perBoard[2], s.perBoard[3]);
    std::printf("coverage of running text, weighted by essay.txt (of all Big5 hanzi uses):\n");
    std::printf("  level I:                  %.3f%%\n", 100 * s.coverageLevel1);
    std::printf("  %s I+II:              %.3f%%\n", phonetic, 100 * s.coveragePinyin12);
    std::printf("  radical I+II:             %.3f%%\n", 100 * s.coverageRadical12);
    std::printf("  any board:                %.3f%% (%.3f%% of all Han uses)\n",
                100 * s.coverageAll, 100 * s.coverageAllOfHan);
    std::printf("variant forms merged:       %d\n", s.variantsMerged);
    std::printf("phrase lines / heads:       %d / %d\n", s.phraseLines, s.phraseHeads);
    std::printf("hint lines:                 %d\n", s.hintLines);
    for (const std::string& note : s.bandNotes) std::printf("band %s\n", note.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qelvan_tablegen"));
    const tablegen::SourceDirs defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Generates the sixteen table files of the Qelvan keyboard."));
    parser.addHelpOption();
    const QCommandLineOption unicodeDir(
        QStringLiteral("unicode-dir"),
        QStringLiteral("Folder of Unihan_*.txt(.bz2) and CJKRadicals.txt (default %1).")
            .arg(defaults.unicode),
        QStringLiteral("dir"), defaults.unicode);
    const QCommandLineOption rimeDir(
        QStringLiteral("rime-dir"),
        QStringLiteral("Folder of essay.txt, luna_pinyin.dict.yaml and terra_pinyin.dict.yaml "
                       "(default %1).")
            .arg(defaults.rime),
        QStringLiteral("dir"), defaults.rime);
    const QCommandLineOption stats(QStringLiteral("stats"),
                                   QStringLiteral("Print the figures of the generated set."));
    const QCommandLineOption captions(
        QStringLiteral("captions"),
        QStringLiteral("Alphabet that orders and captions the phonetic boards: pinyin (the set in "
                       "tables/, the default) or zhuyin (tables-zhuyin/)."),
        QStringLiteral("pinyin|zhuyin"), QStringLiteral("pinyin"));
    parser.addOptions({unicodeDir, rimeDir, captions, stats});
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("Folder to write the table files to."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);
    tablegen::GeneratorOptions options;
    if (parser.value(captions) == QLatin1String("zhuyin")) {
        options.captions = tablegen::Captions::Zhuyin;
        // Zhuyin order puts other syllables side by side; letting a syllable of 20 or more
        // characters go on onto the next key, rather than 24, keeps the zhuyin boards covering
        // at least as much running text as the pinyin boards on level I and on I+II.
        options.policy.splitGroup = 20;
    } else if (parser.value(captions) != QLatin1String("pinyin")) {
        std::fprintf(stderr, "qelvan_tablegen: --captions takes pinyin or zhuyin, not %s\n",
                     qPrintable(parser.value(captions)));
        return 2;
    }

    tablegen::Sources sources;
    if (auto error =
            tablegen::loadSources(parser.value(unicodeDir), parser.value(rimeDir), sources)) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    const tablegen::Big5Repertoire big5;
    tablegen::Stats figures;
    const tablegen::TableSet set = tablegen::generate(sources, big5, options, figures);
    if (auto error = tablegen::writeTables(set, big5, parser.positionalArguments().first())) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    if (parser.isSet(stats)) printStats(figures, qPrintable(parser.value(captions)));
    return 0;
}
