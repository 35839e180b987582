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
        return {{}, QStringLiteral("cannot run %1: %2").arg(program, process.errorString())};
    }
    QByteArray out;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(60000);
        out += process.readAllStandardOutput();
    }
    out += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {{},
                QStringLiteral("%1 %2 failed: %3")
                    .arg(program, arguments.join(QLatin1Char(' ')),
                         QString::fromLocal8Bit(process.readAllStandardError()).trimmed())};
    }
    return {out, {}};
}

}  // namespace

SourceFile readPlainFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    }
    return {file.readAll(), {}};
}

SourceFile readUnihanPart(const QString& dir, const QString& name) {
    const QDir folder(dir);
    const QString plain = folder.filePath(name);
    if (QFileInfo::exists(plain)) return readPlainFile(plain);
    const QString bz2 = plain + QStringLiteral(".bz2");
    if (QFileInfo::exists(bz2)) return runUnpacker(QStringLiteral("bzip2"), {"-dc", bz2});
    const QString zip = folder.filePath(QStringLiteral("Unihan.zip"));
    if (QFileInfo::exists(zip)) return runUnpacker(QStringLiteral("unzip"), {"-p", zip, name});
    return {{}, QStringLiteral("none of %1, %2 or %3 exists").arg(plain, bz2, zip)};
}

}  // namespace tablegen
