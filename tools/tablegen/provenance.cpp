/*
 * Builds the text that records which Debian package and version each input file came from. It asks
 * dpkg-query twice: first for the package owning each path, then for the versions of the packages
 * found. The answers are joined back to the inputs by path and package name, one line per input in
 * the order given. A failed query raises no error; the fields it would have filled become "-".
 */
#include "provenance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <map>

namespace tablegen {
namespace {

// Runs dpkg-query on the system under `root` and returns its standard output (empty when it
// cannot run). dpkg-query reports what it finds even when it fails on another argument.
QByteArray dpkgQuery(const QString& root, const QStringList& arguments) {
    QStringList all;
    if (root != QLatin1String("/")) all << QStringLiteral("--root=") + root;
    all << arguments;
    QProcess process;
    process.start(QStringLiteral("dpkg-query"), all, QIODevice::ReadOnly);
    // Waits up to 30 seconds for the start and 120 for the end. The exit code is left unchecked,
    // so one unowned file does not discard the answers for the others.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) return {};
    return process.readAllStandardOutput();
}

// The package that installed each file ("package: /path" lines of dpkg-query -S).
std::map<QString, QString> owners(const QString& root, const QStringList& paths) {
    std::map<QString, QString> owner;
    for (const QByteArray& line : dpkgQuery(root, QStringList{"-S"} + paths).split('\n')) {
        const QString text = QString::fromUtf8(line);
        const qsizetype colon = text.indexOf(QStringLiteral(": "));
        // Diversion lines also contain ": " and would otherwise be read as package names. The
        // empty piece after the last newline has no colon and is dropped here as well.
        if (colon < 0 || text.startsWith(QLatin1String("diversion by "))) continue;
        // "a, b: /path" when several packages hold it; "package:arch" for a multi-arch one.
        QString package = text.left(colon).section(QLatin1Char(','), 0, 0).trimmed();
        package = package.section(QLatin1Char(':'), 0, 0);
        // The first line for a path wins; emplace ignores later ones.
        owner.emplace(text.mid(colon + 2), package);
    }
    return owner;
}

}  // namespace

QByteArray sourcesRecord(const std::vector<InputFile>& inputs, const QString& root) {
    // cleanPath drops a trailing slash, which the prefix test below relies on. With root
    // "/srv/sid/", the file "/srv/sid/usr/share/x" becomes "/usr/share/x", while "/srv/sid2/x"
    // stays whole because the slash added to the prefix does not match.
    const QString system = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // Each file as the system under root sees it.
    QStringList paths;
    // One path is added per input, duplicates included, so paths[i] belongs to inputs[i] in the
    // output loop.
    for (const InputFile& input : inputs) {
        QString path = QDir::cleanPath(QFileInfo(input.path).absoluteFilePath());
        if (system != QLatin1String("/") && path.startsWith(system + QLatin1Char('/')))
            path = path.mid(system.size());
        paths << path;
    }
    const std::map<QString, QString> owner = owners(system, paths);
    QStringList packages;
    for (const auto& [path, package] : owner) {
        // Several inputs can come from one package; each name is asked for once.
        if (!packages.contains(package)) packages << package;
    }
    std::map<QString, QString> version;
    // Without a name, dpkg-query -W would list the whole package database.
    if (!packages.isEmpty()) {
        const QByteArray listed = dpkgQuery(
            system,
            QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package}\\t${Version}\\n")} +
                packages);
        for (const QByteArray& line : listed.split('\n')) {
            // The doubled backslashes in the format let dpkg-query expand \t and \n itself. A line
            // that does not split into exactly two fields is skipped, such as the empty one at the
            // end.
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 2)
                version.emplace(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
    }

    QByteArray out =
        "# The data this table set was made from, as qelvan_tablegen read it: each file, the\n"
        "# Debian package that installed it and that package's version (dpkg-query; - when it\n"
        "# cannot tell), the SHA-256 of the file's content (a compressed file's once unpacked)\n"
        "# and where it was. The test tables_regeneration compares the set with the generator's\n"
        "# output when the installed packages are these versions or hold this content.\n"
        "# file\tpackage\tversion\tsha256\tpath\n";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto found = owner.find(paths[qsizetype(i)]);
        const QString package = found == owner.end() ? QStringLiteral("-") : found->second;
        // For a file without an owner this looks up "-", which is no package name, so the version
        // becomes "-" too.
        const auto listed = version.find(package);
        const QString packageVersion =
            listed == version.end() ? QStringLiteral("-") : listed->second;
        // The path written is the one without the root prefix, so a set made from a chroot names
        // its files as an installed system would.
        out += (QStringList{inputs[i].name, package, packageVersion,
                            QString::fromLatin1(inputs[i].sha256), paths[qsizetype(i)]}
                    .join(QLatin1Char('\t')) +
                QLatin1Char('\n'))
                   .toUtf8();
    }
    return out;
}

}  // namespace tablegen
