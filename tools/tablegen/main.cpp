// qelvan_tablegen: generates the keyboard's bundled table set from open data that Debian
// packages (unicode-data, rime-essay, rime-data-luna-pinyin, rime-data-terra-pinyin).
//
//   qelvan_tablegen [--unicode-dir DIR] [--rime-dir DIR] [--stats] OUTPUT_DIR

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "big5_repertoire.h"
#include "generator.h"
#include "source_files.h"
#include "sources.h"
#include "table_writer.h"

namespace {

void printStats(const tablegen::Stats& s) {
    std::printf("Big5 hanzi:                 %d\n", s.big5Hanzi);
    std::printf("hanzi placed (any board):   %d\n", s.placed);
    std::printf("  pinyin I / I+II:          %d / %d\n", s.perBoard[0], s.perBoard[1]);
    std::printf("  radical I / I+II:         %d / %d\n", s.perBoard[2], s.perBoard[3]);
    std::printf("coverage of running text, weighted by essay.txt (of all Big5 hanzi uses):\n");
    std::printf("  level I:                  %.2f%%\n", 100 * s.coverageLevel1);
    std::printf("  pinyin I+II:              %.2f%%\n", 100 * s.coveragePinyin12);
    std::printf("  radical I+II:             %.2f%%\n", 100 * s.coverageRadical12);
    std::printf("  any board:                %.2f%% (%.2f%% of all Han uses)\n",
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
    parser.addOptions({unicodeDir, rimeDir, stats});
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("Folder to write the table files to."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    tablegen::Sources sources;
    if (auto error =
            tablegen::loadSources(parser.value(unicodeDir), parser.value(rimeDir), sources)) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    const tablegen::Big5Repertoire big5;
    tablegen::Stats figures;
    const tablegen::TableSet set = tablegen::generate(sources, big5, {}, figures);
    if (auto error = tablegen::writeTables(set, big5, parser.positionalArguments().first())) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    if (parser.isSet(stats)) printStats(figures);
    return 0;
}
