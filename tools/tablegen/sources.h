#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tablegen {

// Characters are handled as code points throughout the generator.
using Text = std::u32string;

Text toText(const QString& s);
QString toQString(const Text& t);
QString toQString(char32_t c);

// Han database fields the generator uses.
struct RadicalStrokes {
    int radical = 0;   // Kangxi radical number 1-214
    int residual = 0;  // strokes besides the radical
};
struct UnihanData {
    std::unordered_map<char32_t, RadicalStrokes> radicalStrokes;  // kRSUnicode, first value
    std::unordered_map<char32_t, int> frequency;                  // kFrequency, 1 = most frequent
    // kSemanticVariant, kZVariant, kSimplifiedVariant, kTraditionalVariant: field -> targets
    std::unordered_map<char32_t, std::map<std::string, std::vector<char32_t>>> variants;
    std::unordered_map<char32_t, std::vector<std::string>> mandarin;  // kMandarin, numbered pinyin
};

// One reading of a Rime dictionary entry: a syllable per character, with its weight when the
// entry gives one as a percentage.
struct DictReading {
    std::vector<std::string> syllables;
    std::optional<double> percent;
};
struct RimeDict {
    std::unordered_map<char32_t, std::vector<DictReading>> chars;  // one-character entries
    std::unordered_map<Text, std::vector<DictReading>> phrases;    // longer entries
};

struct EssayWord {
    Text word;
    std::int64_t frequency = 0;
};

// One file the sources were read from: the name the generator looks for, the file it found and
// the SHA-256 (hexadecimal) of the bytes it read, a compressed file's once unpacked.
struct InputFile {
    QString name;
    QString path;
    QByteArray sha256;
};

struct Sources {
    UnihanData unihan;
    std::array<char32_t, 215> radicalIdeograph{};  // radical number -> its unified ideograph
    std::vector<EssayWord> essay;
    RimeDict luna;   // readings without tones, with their share of use
    RimeDict terra;  // readings with tone numbers
    // Cantonese, read only for the Jyutping set: the word frequencies of Hong Kong writing
    // (written and spoken words) and the Jyutping readings of characters and words.
    std::vector<EssayWord> cantoneseEssay;
    RimeDict jyutping;
    std::vector<InputFile> inputs;  // every file read, in the order read
};

// Parsers of the individual formats; exposed for the tools that check them.
void parseUnihan(const QByteArray& bytes, UnihanData& into);
std::array<char32_t, 215> parseCjkRadicals(const QByteArray& bytes);
std::vector<EssayWord> parseEssay(const QByteArray& bytes);
RimeDict parseRimeDict(const QByteArray& bytes);

// Converts a kMandarin value ("xíng") to numbered pinyin ("xing2"); "ü" becomes "v".
std::string numberedPinyin(const QString& marked);

// Reads every source from the two folders (the Cantonese ones too when asked), noting each file
// in `inputs`; on failure returns the message of the first file that could not be read.
std::optional<QString> loadSources(const QString& unicodeDir, const QString& rimeDir, Sources& into,
                                   bool cantonese = false);

}  // namespace tablegen
