// qelvan_tablegen: generates the keyboard's bundled table sets from open data that Debian
// packages (unicode-data, rime-essay, rime-data-luna-pinyin, rime-data-terra-pinyin and, for
// the Cantonese set, rime-data-jyut6ping3).
//
//   qelvan_tablegen [--root DIR] [--unicode-dir DIR] [--rime-dir DIR]
//                   [--captions pinyin|zhuyin|jyutping] [--stats] [--compare SET_DIR] OUTPUT_DIR

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

#include "big5_repertoire.h"
#include "generator.h"
#include "provenance.h"
#include "source_files.h"
#include "sources.h"
#include "table_writer.h"

namespace {

// The Cantonese word list counts far more uses than the written essay (我 12.8 million times
// against 0.9 million): its phrases need a higher frequency to be as common.
constexpr std::int64_t kCantonesePhraseMinFrequency = 200;
// The font of Debian's fonts-arphic-uming, which the keyboard's package depends on.
constexpr char kPackageFont[] = "/usr/share/fonts/truetype/arphic/uming.ttc";

// `phonetic` names the phonetic boards: pinyin or zhuyin.
void printStats(const tablegen::Stats& s, const char* phonetic) {
    std::printf("hanzi of the repertoire:    %d\n", s.big5Hanzi);
    std::printf("hanzi placed (any board):   %d\n", s.placed);
    std::printf("  %s I / I+II:          %d / %d\n", phonetic, s.perBoard[0], s.perBoard[1]);
    std::printf("  radical I / I+II:         %d / %d\n", s.perBoard[2], s.perBoard[3]);
    std::printf(
        "coverage of running text, weighted by %s (of all hanzi uses of the set's "
        "repertoire):\n",
        s.corpusName.c_str());
    std::printf("  level I:                  %.3f%%\n", 100 * s.coverageLevel1);
    std::printf("  %s I+II:              %.3f%%\n", phonetic, 100 * s.coveragePinyin12);
    std::printf("  radical I+II:             %.3f%%\n", 100 * s.coverageRadical12);
    std::printf("  any board:                %.3f%% (%.3f%% of all Han uses)\n",
                100 * s.coverageAll, 100 * s.coverageAllOfHan);
    std::printf("variant forms merged:       %d\n", s.variantsMerged);
    std::printf("phrase lines / heads:       %d / %d\n", s.phraseLines, s.phraseHeads);
    if (s.dictionaryPhrases > 0)
        std::printf("  from the dictionary only: %d\n", s.dictionaryPhrases);
    std::printf("hint lines:                 %d\n", s.hintLines);
    for (const std::string& note : s.bandNotes) std::printf("band %s\n", note.c_str());
    if (s.compared) {
        std::printf(
            "the compared set on the same text: level I %.3f%%, phonetic I+II %.3f%%, "
            "any board %.3f%%\n",
            100 * s.compared->level1, 100 * s.compared->phonetic12, 100 * s.compared->all);
    }
}

// The hanzi on the cells of another set's four boards (UTF-8 with a byte order mark, else
// Big5), or an error message.
std::optional<QString> readBoardHanzi(const QString& folder, tablegen::BoardHanzi& into) {
    const char* const kCells[] = {"a2.txt", "b2.txt", "c2.txt", "d2.txt"};
    for (int b = 0; b < 4; ++b) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(kCells[b])));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1").arg(file.fileName());
        QByteArray bytes = file.readAll();
        QString text;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            text = QString::fromUtf8(bytes.sliced(3));
        } else {
            QStringDecoder big5("Big5");
            text = big5.decode(bytes);
        }
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            const QList<uint> points = line.toUcs4();
            for (qsizetype i = 4; i < points.size(); ++i) into[b].push_back(char32_t(points[i]));
        }
    }
    return std::nullopt;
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
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("Read the data of the Debian system installed under this folder, such as a "
                       "chroot: the default folders and font are those under it, and its package "
                       "database names the packages and versions written to SOURCES (default /)."),
        QStringLiteral("dir"), QStringLiteral("/"));
    const QCommandLineOption unicodeDir(
        QStringLiteral("unicode-dir"),
        QStringLiteral("Folder of Unihan_*.txt(.bz2) and CJKRadicals.txt (default %1 under the "
                       "root).")
            .arg(defaults.unicode),
        QStringLiteral("dir"));
    const QCommandLineOption rimeDir(
        QStringLiteral("rime-dir"),
        QStringLiteral("Folder of essay.txt, luna_pinyin.dict.yaml and terra_pinyin.dict.yaml "
                       "(default %1 under the root).")
            .arg(defaults.rime),
        QStringLiteral("dir"));
    const QCommandLineOption stats(QStringLiteral("stats"),
                                   QStringLiteral("Print the figures of the generated set."));
    const QCommandLineOption captions(
        QStringLiteral("captions"),
        QStringLiteral("Alphabet that orders and captions the phonetic boards: pinyin (the set in "
                       "tables/, the default), zhuyin (tables-zhuyin/) or jyutping (the Cantonese "
                       "set in tables-jyutping/)."),
        QStringLiteral("pinyin|zhuyin|jyutping"), QStringLiteral("pinyin"));
    const QCommandLineOption font(
        QStringLiteral("font"),
        QStringLiteral("With jyutping: the font the keyboard's package brings; hanzi it has no "
                       "glyph for are left out (default %1 under the root).")
            .arg(QLatin1String(kPackageFont)),
        QStringLiteral("file"));
    const QCommandLineOption compare(
        QStringLiteral("compare"),
        QStringLiteral("With --stats, also measure the boards of the set in this folder on the "
                       "same running text."),
        QStringLiteral("dir"));
    parser.addOptions({root, unicodeDir, rimeDir, captions, stats, compare, font});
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
    } else if (parser.value(captions) == QLatin1String("jyutping")) {
        options.captions = tablegen::Captions::Jyutping;
        options.phraseMinFrequency = kCantonesePhraseMinFrequency;
    } else if (parser.value(captions) != QLatin1String("pinyin")) {
        std::fprintf(stderr,
                     "qelvan_tablegen: --captions takes pinyin, zhuyin or jyutping, not %s\n",
                     qPrintable(parser.value(captions)));
        return 2;
    }
    if (parser.isSet(compare)) {
        tablegen::BoardHanzi other;
        if (auto error = readBoardHanzi(parser.value(compare), other)) {
            std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
            return 1;
        }
        options.compareWith = std::move(other);
    }

    // A folder or file of the system the data comes from, unless given.
    const QString system = parser.value(root);
    auto pathOf = [&](const QCommandLineOption& option, const QString& fallback) {
        return parser.isSet(option) ? parser.value(option) : QDir(system).filePath(fallback.mid(1));
    };
    const bool cantonese = options.captions == tablegen::Captions::Jyutping;
    tablegen::Sources sources;
    if (auto error = tablegen::loadSources(pathOf(unicodeDir, defaults.unicode),
                                           pathOf(rimeDir, defaults.rime), sources, cantonese)) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    tablegen::Big5Repertoire big5(cantonese ? tablegen::Big5Repertoire::Extent::HongKong
                                            : tablegen::Big5Repertoire::Extent::Standard);
    int withoutGlyph = 0;
    if (cantonese) {
        // The Hong Kong supplement has grown past what every font covers (権 稲 came with its
        // 2008 edition): a character the package's font cannot draw would show an empty box.
        const QString fontFile = pathOf(font, QLatin1String(kPackageFont));
        QString error;
        const std::set<char32_t> drawable = tablegen::readFontCoverage(fontFile, error);
        const tablegen::SourceFile fontBytes = tablegen::readPlainFile(fontFile);
        if (error.isEmpty()) error = fontBytes.error;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(error));
            return 1;
        }
        withoutGlyph = big5.keepOnly(drawable);
        sources.inputs.push_back(
            {QFileInfo(fontFile).fileName(), fontFile,
             QCryptographicHash::hash(fontBytes.bytes, QCryptographicHash::Sha256).toHex()});
    }
    tablegen::Stats figures;
    const tablegen::TableSet set = tablegen::generate(sources, big5, options, figures);
    const QString output = parser.positionalArguments().first();
    if (auto error = tablegen::writeTables(set, big5, output)) {
        std::fprintf(stderr, "qelvan_tablegen: %s\n", qPrintable(*error));
        return 1;
    }
    // Beside the tables: which packages' data, at which versions, they were made from.
    const QByteArray record = tablegen::sourcesRecord(sources.inputs, system);
    QFile recordFile(QDir(output).filePath(QLatin1String(tablegen::kSourcesRecord)));
    if (!recordFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        recordFile.write(record) != record.size() || !recordFile.flush()) {
        std::fprintf(stderr, "qelvan_tablegen: cannot write %s: %s\n",
                     qPrintable(recordFile.fileName()), qPrintable(recordFile.errorString()));
        return 1;
    }
    if (parser.isSet(stats)) {
        printStats(figures, qPrintable(parser.value(captions)));
        if (cantonese) std::printf("hanzi left out, no glyph:   %d\n", withoutGlyph);
    }
    return 0;
}
