// Regenerates the bundled table sets from the installed sources and compares them with
// tables/, tables-zhuyin/ and tables-jyutping/ byte for byte: the committed files are exactly what
// the generator makes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

const char* const kFiles[] = {"a1.txt", "a2.txt", "a3.txt",  "b1.txt",  "b2.txt", "b3.txt",
                              "c1.txt", "c2.txt", "c3.txt",  "d1.txt",  "d2.txt", "d3.txt",
                              "e.txt",  "G.txt",  "wtt.txt", "wttp.txt"};

// A committed set and the generator's option for it.
struct BundledSet {
    const char* name;
    const char* folder;
    const char* captions;
};
const BundledSet kSets[] = {
    {"pinyin", QELVAN_TABLES_DIR, "pinyin"},
    {"zhuyin", QELVAN_ZHUYIN_TABLES_DIR, "zhuyin"},
    {"jyutping", QELVAN_JYUTPING_TABLES_DIR, "jyutping"},
};

QString envOr(const char* name, const char* fallback) {
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name)
                                           : QString::fromLatin1(fallback);
}

// The sources the generator reads; a missing one is named in the returned text.
QStringList missingSources(const QString& unicodeDir, const QString& rimeDir, bool cantonese) {
    QStringList missing;
    for (const char* part : {"Unihan_IRGSources.txt", "Unihan_DictionaryLikeData.txt",
                             "Unihan_Variants.txt", "Unihan_Readings.txt"}) {
        const QString plain = QDir(unicodeDir).filePath(QString::fromLatin1(part));
        if (QFileInfo::exists(plain)) continue;
        if (QFileInfo::exists(plain + ".bz2")) {
            // Debian's compressed files are unpacked with the bzip2 program.
            if (QStandardPaths::findExecutable("bzip2").isEmpty()) missing << "the bzip2 program";
        } else if (!QFileInfo::exists(QDir(unicodeDir).filePath("Unihan.zip"))) {
            missing << plain + ".bz2";
        }
    }
    const QString radicals = QDir(unicodeDir).filePath("CJKRadicals.txt");
    if (!QFileInfo::exists(radicals)) missing << radicals;
    QStringList names = {"essay.txt", "luna_pinyin.dict.yaml", "terra_pinyin.dict.yaml"};
    if (cantonese) {
        names << "essay-cantonese.txt"
              << "jyut6ping3.chars.dict.yaml"
              << "jyut6ping3.words.dict.yaml";
    }
    for (const QString& name : names) {
        const QString path = QDir(rimeDir).filePath(name);
        if (!QFileInfo::exists(path)) missing << path;
    }
    // The Cantonese set leaves out what the package's font cannot draw, as fc-query tells.
    if (cantonese && !QFileInfo::exists("/usr/share/fonts/truetype/arphic/uming.ttc"))
        missing << "/usr/share/fonts/truetype/arphic/uming.ttc";
    if (cantonese && QStandardPaths::findExecutable("fc-query").isEmpty())
        missing << "the fc-query program";
    return missing;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 1-based number and both versions of the first line where two files differ.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("(none)");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("(none)");
        if (x == y) continue;
        // The Cantonese set is UTF-8, the others Big5.
        const bool utf8 = expected.startsWith("\xEF\xBB\xBF");
        QStringDecoder d1(utf8 ? "UTF-8" : "Big5"), d2(utf8 ? "UTF-8" : "Big5");
        return "line " + std::to_string(i + 1) + ": committed \"" +
               QString(d1.decode(x)).toStdString() + "\", generated \"" +
               QString(d2.decode(y)).toStdString() + "\"";
    }
    return "same lines";
}

class TableRegeneration : public ::testing::TestWithParam<BundledSet> {};

TEST_P(TableRegeneration, GeneratorReproducesTheCommittedSet) {
    const BundledSet& set = GetParam();
    const QString unicodeDir = envOr("QELVAN_UNICODE_DIR", "/usr/share/unicode");
    const QString rimeDir = envOr("QELVAN_RIME_DIR", "/usr/share/rime-data");
    const bool cantonese = QLatin1String(set.captions) == QLatin1String("jyutping");
    const QStringList missing = missingSources(unicodeDir, rimeDir, cantonese);
    ASSERT_TRUE(missing.isEmpty())
        << "The table sources are not installed (missing: " << missing.join(", ").toStdString()
        << "). Run tools/install-deps.sh to install unicode-data, rime-essay, "
           "rime-data-luna-pinyin, rime-data-terra-pinyin, rime-data-jyut6ping3, "
           "fonts-arphic-uming, fontconfig and bzip2.";

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(QELVAN_TABLEGEN),
                    {"--unicode-dir", unicodeDir, "--rime-dir", rimeDir, "--captions",
                     QString::fromLatin1(set.captions), out.path()});
    ASSERT_TRUE(generator.waitForStarted(-1)) << generator.errorString().toStdString();
    ASSERT_TRUE(generator.waitForFinished(-1));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QDir committed(QString::fromUtf8(set.folder));
    const std::string folder = committed.dirName().toStdString();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const QByteArray expected = readAll(committed.filePath(name));
        const QByteArray actual = readAll(QDir(out.path()).filePath(name));
        ASSERT_FALSE(expected.isEmpty()) << folder << "/" << name << " is missing or empty";
        EXPECT_TRUE(expected == actual)
            << folder << "/" << name << " differs from the generator's output at "
            << firstDifference(expected, actual) << "; regenerate with: qelvan_tablegen --captions "
            << set.captions << " " << folder;
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, TableRegeneration, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
