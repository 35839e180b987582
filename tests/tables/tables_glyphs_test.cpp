// Every character the bundled sets can show (board cells, captions and titles, phrases, hints,
// the symbol page and the greeting) has a glyph in the font the package depends on, so that no
// key or cell shows an empty box. The font's coverage is read with fontconfig's fc-query.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <set>

#include "data/table_files.h"

namespace qelvan {
namespace {

const char* const kSets[] = {QELVAN_TABLES_DIR, QELVAN_ZHUYIN_TABLES_DIR,
                             QELVAN_JYUTPING_TABLES_DIR};

// The code points of every face of the font file, from fc-query's charset ranges
// ("20-7e a0-17f 197 ...").
std::set<char32_t> fontCharacters(const QString& path, QString* error) {
    std::set<char32_t> out;
    for (int face = 0;; ++face) {
        QProcess query;
        query.start(QStringLiteral("fc-query"), {QStringLiteral("-i"), QString::number(face),
                                                 QStringLiteral("--format=%{charset}"), path});
        if (!query.waitForFinished(-1) || query.exitStatus() != QProcess::NormalExit) {
            *error = QStringLiteral("fc-query did not run: ") + query.errorString();
            return {};
        }
        const QByteArray ranges = query.readAllStandardOutput().trimmed();
        if (query.exitCode() != 0 || ranges.isEmpty()) {
            if (face == 0) *error = QStringLiteral("fc-query finds no face in ") + path;
            return out;
        }
        for (const QByteArray& range : ranges.split(' ')) {
            const QList<QByteArray> ends = range.split('-');
            const uint first = ends.front().toUInt(nullptr, 16);
            const uint last = ends.back().toUInt(nullptr, 16);
            for (uint c = first; c <= last; ++c) out.insert(char32_t(c));
        }
    }
}

TEST(BundledSetGlyphs, EveryCharacterHasAGlyphInThePackagesFont) {
    const QString font = QStringLiteral(QELVAN_PACKAGE_FONT);
    ASSERT_TRUE(QFileInfo::exists(font))
        << font.toStdString() << " is missing: run tools/install-deps.sh (fonts-arphic-uming)";
    QString error;
    const std::set<char32_t> covered = fontCharacters(font, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const char* folder : kSets) {
        for (const char* name : kTableFileNames) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            const TableLines read = readTableLines(QDir(QString::fromUtf8(folder)).filePath(name));
            ASSERT_FALSE(read.error);
            std::set<char32_t> missing;
            for (qsizetype i = 0; i < read.lines.size(); ++i) {
                for (uint c : read.lines[i].toString().toUcs4()) {
                    if (!covered.contains(char32_t(c))) missing.insert(char32_t(c));
                }
            }
            QString shown;
            for (char32_t c : missing) shown += QString::fromUcs4(&c, 1);
            EXPECT_TRUE(missing.empty())
                << missing.size() << " characters without a glyph: " << shown.toStdString();
        }
    }
}

}  // namespace
}  // namespace qelvan
