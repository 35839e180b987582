#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <set>

namespace tablegen {

// Where the generator finds its inputs. Both folders are those that Debian's packages
// unicode-data, rime-essay, rime-data-luna-pinyin and rime-data-terra-pinyin install.
struct SourceDirs {
    QString unicode = QStringLiteral("/usr/share/unicode");
    QString rime = QStringLiteral("/usr/share/rime-data");
};

// The bytes of one source file, or the reason it could not be read.
struct SourceFile {
    QByteArray bytes;
    QString error;  // empty when the file was read
    QString path;   // the file the bytes came from (a .bz2 or Unihan.zip when unpacked)
};

// The characters that a font file (every face of a collection) has glyphs for, as fontconfig's
// fc-query program reports them; empty, with the reason in error, when it cannot tell.
std::set<char32_t> readFontCoverage(const QString& path, QString& error);

// Reads a plain file.
SourceFile readPlainFile(const QString& path);

// Reads one part of the Unicode Han database, e.g. "Unihan_Readings.txt", from the folder. It
// may be stored plain, compressed with bzip2 (Debian's way: "Unihan_Readings.txt.bz2"), or
// inside the "Unihan.zip" that unicode.org publishes. Compressed files are unpacked by running
// the bzip2 or unzip program as a child process and reading its standard output, so the
// generator needs no compression library.
SourceFile readUnihanPart(const QString& dir, const QString& name);

}  // namespace tablegen
