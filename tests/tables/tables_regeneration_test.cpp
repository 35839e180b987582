// Regenerates the bundled table sets from the installed sources and compares them with
// tables/, tables-zhuyin/ and tables-jyutping/ byte for byte: the committed files are exactly what
// the generator makes. Each set's SOURCES records the data it was made from (package, version and
// SHA-256 of every file read); on a system whose data is another (a newer Debian's), the set is
// not compared and the test says which packages differ and exits with 77, which ctest counts as
// skipped.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <iostream>
#include <map>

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

// The system whose data is read: "/", or a Debian system installed under a folder (a chroot)
// named by QELVAN_DATA_ROOT.
QString dataRoot() {
    return qEnvironmentVariableIsSet("QELVAN_DATA_ROOT") ? qEnvironmentVariable("QELVAN_DATA_ROOT")
                                                         : QStringLiteral("/");
}

// A path ("/usr/...") of the system whose data is read.
QString underRoot(const char* path) {
    return QDir(dataRoot()).filePath(QLatin1String(path).sliced(1));
}

// The folder the variable names, else the path on the system whose data is read.
QString envOr(const char* name, const char* fallback) {
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : underRoot(fallback);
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
    const QString font = underRoot("/usr/share/fonts/truetype/arphic/uming.ttc");
    if (cantonese && !QFileInfo::exists(font)) missing << font;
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

// A file the generator read, as a SOURCES record lists it.
struct RecordedFile {
    QString package;
    QString version;
    QString sha256;
};

// The files of a SOURCES record by name: "file package version sha256 path" lines separated by
// tabs, after comment lines.
std::map<QString, RecordedFile> readRecord(const QByteArray& bytes) {
    std::map<QString, RecordedFile> files;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 5) files[fields[0]] = {fields[1], fields[2], fields[3]};
    }
    return files;
}

// Both from one version of one package; "-", where dpkg-query could not tell, matches nothing.
bool sameVersion(const RecordedFile& a, const RecordedFile& b) {
    return a.package == b.package && a.version == b.version && a.version != QLatin1String("-");
}

QStringList namesOf(const std::map<QString, RecordedFile>& files) {
    QStringList names;
    for (const auto& [name, file] : files) names << name;
    return names;
}

// The files read now that are neither from the recorded version of their package nor hold the
// recorded content, a line for each package: "rime-essay: recorded 1-1, installed 2-1
// (essay.txt)". Both records list the same files.
QStringList otherData(const std::map<QString, RecordedFile>& recorded,
                      const std::map<QString, RecordedFile>& installed) {
    std::map<QString, QStringList> files;  // the line's text before the file names -> the files
    for (const auto& [name, was] : recorded) {
        const RecordedFile& is = installed.at(name);
        if (sameVersion(was, is) || was.sha256 == is.sha256) continue;
        const QString line = was.package == is.package
                                 ? QStringLiteral("%1: recorded %2, installed %3")
                                       .arg(was.package, was.version, is.version)
                                 : QStringLiteral("recorded %1 %2, installed %3 %4")
                                       .arg(was.package, was.version, is.package, is.version);
        files[line] << name;
    }
    QStringList lines;
    for (const auto& [line, names] : files)
        lines << line + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    return lines;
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
                    {"--root", dataRoot(), "--unicode-dir", unicodeDir, "--rime-dir", rimeDir,
                     "--captions", QString::fromLatin1(set.captions), out.path()});
    ASSERT_TRUE(generator.waitForStarted(-1)) << generator.errorString().toStdString();
    ASSERT_TRUE(generator.waitForFinished(-1));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QDir committed(QString::fromUtf8(set.folder));
    const std::string folder = committed.dirName().toStdString();
    // The data the set was made from, and the data just read.
    const QByteArray recordedBytes = readAll(committed.filePath("SOURCES"));
    const QByteArray installedBytes = readAll(QDir(out.path()).filePath("SOURCES"));
    const auto recorded = readRecord(recordedBytes);
    const auto installed = readRecord(installedBytes);
    ASSERT_FALSE(recorded.empty()) << folder << "/SOURCES is missing or lists no files";
    ASSERT_EQ(namesOf(recorded), namesOf(installed))
        << folder << "/SOURCES does not list the files the generator reads";
    const QStringList other = otherData(recorded, installed);
    if (!other.isEmpty()) {
        GTEST_SKIP() << "The installed data is not what " << folder
                     << " was made from (its SOURCES), so the set cannot be compared:\n  "
                     << other.join(QStringLiteral("\n  ")).toStdString();
    }
    // Every file is from the recorded version of its package or holds the recorded content.
    QStringList sameVersionOtherContent, sameContentOtherVersion;
    for (const auto& [name, was] : recorded) {
        const RecordedFile& is = installed.at(name);
        if (was.sha256 != is.sha256) sameVersionOtherContent << name;
        if (!sameVersion(was, is)) sameContentOtherVersion << name;
    }
    if (!sameContentOtherVersion.isEmpty()) {
        std::cout << "Compared by content, the package version being another or unknown: "
                  << sameContentOtherVersion.join(QStringLiteral(", ")).toStdString() << "\n";
    }
    const std::string contentNote =
        sameVersionOtherContent.isEmpty()
            ? std::string()
            : "; the content of " +
                  sameVersionOtherContent.join(QStringLiteral(", ")).toStdString() +
                  " is not the recorded one though the package version is";
    // With the very data of the record, the record itself is the generator's too.
    if (sameVersionOtherContent.isEmpty() && sameContentOtherVersion.isEmpty()) {
        EXPECT_TRUE(recordedBytes == installedBytes)
            << folder << "/SOURCES differs from the generator's at "
            << firstDifference(recordedBytes, installedBytes);
    }
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const QByteArray expected = readAll(committed.filePath(name));
        const QByteArray actual = readAll(QDir(out.path()).filePath(name));
        ASSERT_FALSE(expected.isEmpty()) << folder << "/" << name << " is missing or empty";
        EXPECT_TRUE(expected == actual)
            << folder << "/" << name << " differs from the generator's output at "
            << firstDifference(expected, actual) << "; regenerate with: qelvan_tablegen --captions "
            << set.captions << " " << folder << contentNote;
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, TableRegeneration, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A set left uncompared, with nothing failed, makes the run count as skipped (exit code 77).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
    return result;
}
