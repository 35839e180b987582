/*
 * Finds which of the bundled table sets are installed and picks the folder whose tables a run
 * uses. The search tries the data roots, then the program's folder, then the parent of the folder
 * in use, and stops at the first place that yields a set, so sets from two places never mix in one
 * list. The choice of folder takes that list as input, to tell a bundled folder from one of the
 * user's own.
 */
#include "app/table_sets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>

namespace qelvan {
namespace {

struct KnownSet {
    const char* label;
    const char* folder;  // under a data root's qelvan folder
    const char* besideProgram;
};
// The bundled sets, in the order the menu lists them.
const KnownSet kKnownSets[] = {
    {"拼音", "tables", "."},
    {"注音", "tables-zhuyin", "tables-zhuyin"},
    {"粵拼", "tables-jyutping", "tables-jyutping"},
};

}  // namespace

// Only the file's presence counts; a folder whose tables cannot be read still passes.
bool holdsTables(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QStringLiteral("a2.txt"))).isFile();
}

std::vector<InstalledTableSet> findInstalledTableSets(const QStringList& dataRoots,
                                                      const QString& programFolder,
                                                      const QString& tablesInUse) {
    std::vector<InstalledTableSet> found;
    auto collect = [&](auto folderOf) {
        for (const KnownSet& set : kKnownSets) {
            // cleanPath drops the "." that stands for the program's own folder.
            const QString folder = QDir::cleanPath(folderOf(set));
            if (holdsTables(folder))
                found.push_back({QString::fromUtf8(set.label), QDir(folder).absolutePath()});
        }
    };
    for (const QString& root : dataRoots) {
        collect([&](const KnownSet& s) {
            return QDir(root).filePath(QStringLiteral("qelvan/") + QLatin1String(s.folder));
        });
        if (!found.empty()) return found;
    }
    if (!programFolder.isEmpty()) {
        collect([&](const KnownSet& s) {
            return QDir(programFolder).filePath(QLatin1String(s.besideProgram));
        });
        if (!found.empty()) return found;
    }
    // fileName is the path's last part and absolutePath its parent: /src/tables-zhuyin gives
    // tables-zhuyin and /src, so /src/tables, /src/tables-zhuyin and /src/tables-jyutping are
    // tried.
    const QFileInfo inUse(tablesInUse);
    const bool known = std::any_of(std::begin(kKnownSets), std::end(kKnownSets),
                                   [&](const KnownSet& s) { return inUse.fileName() == s.folder; });
    if (!tablesInUse.isEmpty() && known) {
        collect([&](const KnownSet& s) {
            return QDir(inUse.absolutePath()).filePath(QLatin1String(s.folder));
        });
    }
    return found;
}

std::vector<InstalledTableSet> installedTableSets(const QString& tablesInUse) {
    return findInstalledTableSets(
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
        QCoreApplication::applicationDirPath(), tablesInUse);
}

QString chooseTablesFolder(const Options& options, const Settings& stored,
                           const QString& workingDirectory,
                           const std::vector<InstalledTableSet>& installed) {
    // Taken without a check: a folder with no tables is returned all the same, so the option never
    // falls back silently to another set.
    if (options.tables) return *options.tables;
    // Tables of the user's own in the folder they started the keyboard in are what they asked
    // for; a bundled set's folder (a menu entry's, the Windows zip's) leaves the choice to the
    // tray menu's.
    const bool bundled = std::any_of(installed.begin(), installed.end(), [&](const auto& set) {
        return sameFolder(set.folder, workingDirectory);
    });
    if (!bundled && holdsTables(workingDirectory)) return workingDirectory;
    if (stored.tables && holdsTables(*stored.tables)) return *stored.tables;
    return workingDirectory;
}

bool sameFolder(const QString& a, const QString& b) {
    // canonicalFilePath resolves links and is empty for a path that does not exist; then the
    // cleaned spellings are compared, so /a/b/../c still equals /a/c.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? QDir::cleanPath(a) == QDir::cleanPath(b) : ca == cb;
}

}  // namespace qelvan
