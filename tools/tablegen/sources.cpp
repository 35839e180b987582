/*
 * Loads the generator's text sources into one Sources structure. For each file, loadSources reads
 * the bytes, records their hash and hands them to the parser for that format, stopping at the
 * first file that cannot be read. The parsers report no errors: they skip lines they cannot use,
 * so loadSources afterwards checks that the main tables are not empty. Text is held as code
 * points, which makes the length of a word its number of characters.
 */
#include "sources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QList>
#include <QStringList>

#include "source_files.h"

namespace tablegen {
namespace {

// Splits the bytes into lines without their line ends.
QList<QByteArrayView> splitLines(const QByteArray& bytes) {
    // The views point into the caller's bytes without copying, so those bytes must outlive the
    // list.
    QList<QByteArrayView> lines;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        // A final line end adds no empty last line: "a\nb\n" gives two lines. Blank lines in
        // between are kept as empty views.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(line);
    }
    return lines;
}

// Takes "U+4E00" as well as bare "4E00", since the Unihan files use the first form and
// CJKRadicals.txt the second. Empty or non-hexadecimal text gives nullopt.
std::optional<char32_t> parseCodePoint(QByteArrayView text) {
    if (text.startsWith("U+")) text = text.sliced(2);
    bool ok = false;
    const uint value = text.toByteArray().toUInt(&ok, 16);
    if (!ok || value > 0x10FFFF) return std::nullopt;
    return char32_t(value);
}

}  // namespace

Text toText(const QString& s) {
    Text out;
    // The size counts UTF-16 units, so it is an upper bound: a character beyond U+FFFF takes two
    // units but becomes one code point.
    out.reserve(s.size());
    for (char32_t c : s.toUcs4()) out.push_back(c);
    return out;
}

QString toQString(const Text& t) {
    return QString::fromUcs4(t.data(), qsizetype(t.size()));
}

QString toQString(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Adds to what is already there, so several files can fill one UnihanData. Variants and Mandarin
// readings are appended, so parsing the same file twice would double them; the other fields are
// overwritten.
void parseUnihan(const QByteArray& bytes, UnihanData& into) {
    for (QByteArrayView line : splitLines(bytes)) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.toByteArray().split('\t');
        if (fields.size() < 3) continue;
        const auto cp = parseCodePoint(fields[0]);
        if (!cp) continue;
        const QByteArray& key = fields[1];
        const QList<QByteArray> values = fields[2].split(' ');
        if (key == "kRSUnicode") {
            // "64.5" or "64'.5" (a simplified form of the radical); the first value is the
            // one dictionaries use.
            const QList<QByteArray> parts = values.first().split('.');
            if (parts.size() != 2) continue;
            QByteArray radical = parts[0];
            radical.replace('\'', "");
            // Both "64.5" and "64'.5" are stored as radical 64 with 5 residual strokes.
            into.radicalStrokes[*cp] = {radical.toInt(), parts[1].toInt()};
        } else if (key == "kFrequency") {
            into.frequency[*cp] = values.first().toInt();
        } else if (key == "kSemanticVariant" || key == "kZVariant" || key == "kSimplifiedVariant" ||
                   key == "kTraditionalVariant") {
            auto& targets = into.variants[*cp][key.toStdString()];
            for (const QByteArray& v : values) {
                // "U+70BA<kHKGlyph": the part after '<' names the sources.
                const qsizetype lt = v.indexOf('<');
                // In "U+70BA<kHKGlyph" the '<' is at index 6, so the first six bytes, "U+70BA",
                // are parsed.
                if (auto target = parseCodePoint(lt < 0 ? v : v.first(lt))) {
                    targets.push_back(*target);
                }
            }
        } else if (key == "kMandarin") {
            auto& readings = into.mandarin[*cp];
            for (const QByteArray& v : values) {
                readings.push_back(numberedPinyin(QString::fromUtf8(v)));
            }
        }
    }
}

std::array<char32_t, 215> parseCjkRadicals(const QByteArray& bytes) {
    // Indexed directly by radical number, hence 215 slots with slot 0 unused. A radical that the
    // file does not give stays 0.
    std::array<char32_t, 215> radicals{};
    for (QByteArrayView line : splitLines(bytes)) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.toByteArray().split(';');
        if (fields.size() < 3) continue;
        const QByteArray number = fields[0].trimmed();
        if (number.contains('\'')) continue;  // simplified forms
        const int n = number.toInt();
        const auto cp = parseCodePoint(fields[2].trimmed());
        // toInt gives 0 for text that is no number, so the range test drops such lines as well as
        // keeping the index inside the array.
        if (n >= 1 && n <= 214 && cp) radicals[n] = *cp;
    }
    return radicals;
}

std::vector<EssayWord> parseEssay(const QByteArray& bytes) {
    std::vector<EssayWord> words;
    for (QByteArrayView line : splitLines(bytes)) {
        const qsizetype tab = line.indexOf('\t');
        // Covers both a line without a tab (-1) and one with an empty word before it (0).
        if (tab <= 0) continue;
        bool ok = false;
        const qlonglong f = line.sliced(tab + 1).toByteArray().trimmed().toLongLong(&ok);
        if (!ok) continue;
        words.push_back({toText(QString::fromUtf8(line.first(tab))), f});
    }
    return words;
}

RimeDict parseRimeDict(const QByteArray& bytes) {
    RimeDict dict;
    bool body = false;
    for (QByteArrayView line : splitLines(bytes)) {
        if (!body) {
            // The YAML header ends at the "..." line, and entries start on the line after it. A
            // file without that line yields an empty dictionary.
            body = line == "...";
            continue;
        }
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.toByteArray().split('\t');
        if (fields.size() < 2) continue;
        const Text text = toText(QString::fromUtf8(fields[0]));
        if (text.empty()) continue;
        DictReading reading;
        for (const QByteArray& s : fields[1].simplified().split(' ')) {
            if (!s.isEmpty()) reading.syllables.push_back(s.toStdString());
        }
        QByteArray weight = fields.size() > 2 ? fields[2].trimmed() : QByteArray();
        // A few lines carry their weight in the reading field, after spaces.
        if (weight.isEmpty() && reading.syllables.size() == text.size() + 1 &&
            reading.syllables.back().ends_with('%')) {
            weight = QByteArray::fromStdString(reading.syllables.back());
            reading.syllables.pop_back();
        }
        // Keeps the rule that syllable i belongs to character i; entries whose counts differ are
        // left out.
        if (reading.syllables.size() != text.size()) continue;
        // A weight without '%' is ignored and percent stays unset, which differs from "0%", stored
        // as 0.0.
        if (weight.endsWith('%')) {
            bool ok = false;
            const double p = weight.chopped(1).toDouble(&ok);
            if (ok) reading.percent = p;
        }
        if (text.size() == 1) {
            dict.chars[text[0]].push_back(std::move(reading));
        } else {
            dict.phrases[text].push_back(std::move(reading));
        }
    }
    return dict;
}

std::string numberedPinyin(const QString& marked) {
    // The three tables run in parallel: position i gives the marked letter, its plain letter and
    // its tone, so a change to one must be made in all. Each marked letter has to be a single
    // UTF-16 unit.
    static const QString kMarked = QStringLiteral("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜńňǹḿ");
    static const char kBase[] = "aaaaeeeeiiiioooouuuuvvvvnnnm";
    static const int kTone[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2,
                                3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4, 2};
    std::string out;
    // Stays 5, the neutral tone, when no letter carries a mark: "ma" gives "ma5". For "lǜ", index
    // 23 gives 'v' and tone 4, so the result is "lv4".
    int tone = 5;
    for (QChar ch : marked) {
        const qsizetype i = kMarked.indexOf(ch);
        if (i >= 0) {
            out.push_back(kBase[i]);
            tone = kTone[i];
        } else if (ch == QChar(0x00FC)) {
            out.push_back('v');
        } else if (ch.unicode() < 0x80) {
            out.push_back(char(ch.toLower().unicode()));
        }
    }
    return out + std::to_string(tone);
}

// Expects an empty `into`, because several tables are appended to. After an error it still holds
// whatever was loaded before the failure.
std::optional<QString> loadSources(const QString& unicodeDir, const QString& rimeDir, Sources& into,
                                   bool cantonese) {
    // Reads one file and notes where it came from and what it held.
    auto read = [&into](const QString& name, SourceFile file) {
        // A failed read is not listed, but it is still returned so that the caller can pass its
        // error on.
        if (file.error.isEmpty()) {
            into.inputs.push_back(
                {name, file.path,
                 QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex()});
        }
        return file;
    };
    for (const char* part : {"Unihan_IRGSources.txt", "Unihan_DictionaryLikeData.txt",
                             "Unihan_Variants.txt", "Unihan_Readings.txt"}) {
        const QString name = QString::fromLatin1(part);
        const SourceFile file = read(name, readUnihanPart(unicodeDir, name));
        if (!file.error.isEmpty()) return file.error;
        // Fields are chosen by key, so it does not matter which of the four files holds which
        // field.
        parseUnihan(file.bytes, into.unihan);
    }
    const QDir unicode(unicodeDir);
    const QDir rime(rimeDir);
    auto readIn = [&read](const QDir& folder, const char* name) {
        return read(QString::fromLatin1(name), readPlainFile(folder.filePath(QLatin1String(name))));
    };
    SourceFile file = readIn(unicode, "CJKRadicals.txt");
    if (!file.error.isEmpty()) return file.error;
    into.radicalIdeograph = parseCjkRadicals(file.bytes);
    file = readIn(rime, "essay.txt");
    if (!file.error.isEmpty()) return file.error;
    into.essay = parseEssay(file.bytes);
    file = readIn(rime, "luna_pinyin.dict.yaml");
    if (!file.error.isEmpty()) return file.error;
    into.luna = parseRimeDict(file.bytes);
    file = readIn(rime, "terra_pinyin.dict.yaml");
    if (!file.error.isEmpty()) return file.error;
    into.terra = parseRimeDict(file.bytes);
    // Catches files that could be read but gave no usable entries, such as a dictionary without
    // its "..." line.
    if (into.essay.empty() || into.luna.chars.empty() || into.terra.chars.empty()) {
        return QStringLiteral("the Rime sources in %1 hold no entries").arg(rimeDir);
    }
    // Without `cantonese` the files below are neither read nor required.
    if (!cantonese) return std::nullopt;
    file = readIn(rime, "essay-cantonese.txt");
    if (!file.error.isEmpty()) return file.error;
    into.cantoneseEssay = parseEssay(file.bytes);
    // The characters' readings with their shares, and the words of everyday Cantonese.
    for (const char* name : {"jyut6ping3.chars.dict.yaml", "jyut6ping3.words.dict.yaml"}) {
        file = readIn(rime, name);
        if (!file.error.isEmpty()) return file.error;
        RimeDict part = parseRimeDict(file.bytes);
        // Appends instead of assigning, so an entry found in both files keeps its readings from
        // each, those of the chars file first.
        for (auto& [c, readings] : part.chars) {
            auto& to = into.jyutping.chars[c];
            to.insert(to.end(), readings.begin(), readings.end());
        }
        for (auto& [word, readings] : part.phrases) {
            auto& to = into.jyutping.phrases[word];
            to.insert(to.end(), readings.begin(), readings.end());
        }
    }
    if (into.cantoneseEssay.empty() || into.jyutping.chars.empty()) {
        return QStringLiteral("the Cantonese sources in %1 hold no entries").arg(rimeDir);
    }
    return std::nullopt;
}

}  // namespace tablegen
