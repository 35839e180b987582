/*
 * Fetches raw input for the generator, from disk or from the standard output of a child process. A
 * failure comes back as a message beside an empty result, so callers check the error before using
 * the data. The font query and both kinds of unpacking share one helper, which blocks until the
 * program ends and leaves the path for its caller to fill in.
 */
#include "source_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace tablegen {
namespace {

SourceFile runUnpacker(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        return {{}, QStringLiteral("cannot run %1: %2").arg(program, process.errorString()), {}};
    }
    QByteArray out;
    // Waits in rounds until the child has ended: 60 seconds without output just starts another
    // round and is no failure.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(60000);
        out += process.readAllStandardOutput();
    }
    out += process.readAllStandardOutput();
    // Output gathered before a failure is dropped, so a half-unpacked file is not passed on.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {{},
                QStringLiteral("%1 %2 failed: %3")
                    .arg(program, arguments.join(QLatin1Char(' ')),
                         QString::fromLocal8Bit(process.readAllStandardError()).trimmed()),
                {}};
    }
    return {out, {}, {}};
}

}  // namespace

std::set<char32_t> readFontCoverage(const QString& path, QString& error) {
    std::set<char32_t> covered;
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("the font %1 is not installed").arg(path);
        return covered;
    }
    for (int face = 0;; ++face) {
        // Ranges of hexadecimal code points: "20-7e a0-17f 197 ...". Past the last face of a
        // collection fc-query fails.
        const SourceFile ranges =
            runUnpacker(QStringLiteral("fc-query"), {QStringLiteral("-i"), QString::number(face),
                                                     QStringLiteral("--format=%{charset}"), path});
        if (!ranges.error.isEmpty() || ranges.bytes.trimmed().isEmpty()) {
            // Only a failure on face 0 is an error; on a later face it marks the end of the
            // collection.
            if (face == 0) error = ranges.error.isEmpty() ? path + " has no faces" : ranges.error;
            return covered;
        }
        for (const QByteArray& range : ranges.bytes.trimmed().split(' ')) {
            const QList<QByteArray> ends = range.split('-');
            const uint first = ends.front().toUInt(nullptr, 16);
            const uint last = ends.back().toUInt(nullptr, 16);
            // "20-7e" covers 0x20 to 0x7e; a lone "197" has the same front and back, so the loop
            // runs once.
            for (uint c = first; c <= last && c <= 0x10FFFF; ++c) covered.insert(char32_t(c));
        }
    }
}

SourceFile readPlainFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()), {}};
    }
    return {file.readAll(), {}, path};
}

SourceFile readUnihanPart(const QString& dir, const QString& name) {
    const QDir folder(dir);
    const QString plain = folder.filePath(name);
    // The first form that exists decides: if the plain file cannot be opened, its error is
    // returned and the compressed ones are not tried.
    if (QFileInfo::exists(plain)) return readPlainFile(plain);
    const QString bz2 = plain + QStringLiteral(".bz2");
    if (QFileInfo::exists(bz2)) {
        SourceFile file = runUnpacker(QStringLiteral("bzip2"), {"-dc", bz2});
        file.path = bz2;
        return file;
    }
    const QString zip = folder.filePath(QStringLiteral("Unihan.zip"));
    if (QFileInfo::exists(zip)) {
        SourceFile file = runUnpacker(QStringLiteral("unzip"), {"-p", zip, name});
        file.path = zip;
        return file;
    }
    return {{}, QStringLiteral("none of %1, %2 or %3 exists").arg(plain, bz2, zip), {}};
}

}  // namespace tablegen
