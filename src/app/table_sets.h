#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/options.h"
#include "app/settings.h"

namespace qelvan {

// A bundled table set found installed, as the tray menu lists it.
struct InstalledTableSet {
    QString label;   // 拼音, 注音, 粵拼
    QString folder;  // absolute

    bool operator==(const InstalledTableSet&) const = default;
};

// The bundled sets in the first of the data folders that holds them, in the order pinyin,
// zhuyin, Jyutping: qelvan/tables, qelvan/tables-zhuyin and qelvan/tables-jyutping under each
// data root (/usr/share, /usr/local/share), else beside the program (the Windows zip holds the
// pinyin set beside qelvan.exe and the others in tables-zhuyin and tables-jyutping), else, when
// the set in use is one of those folders (a source tree's), beside it. A folder counts when it
// holds a board file.
std::vector<InstalledTableSet> findInstalledTableSets(const QStringList& dataRoots,
                                                      const QString& programFolder,
                                                      const QString& tablesInUse = QString());
// The same for this system's data roots and this program's folder.
std::vector<InstalledTableSet> installedTableSets(const QString& tablesInUse);

// The folder whose tables this run uses: --tables; else the working directory when it holds
// tables and is none of the installed sets; else the set last chosen from the tray menu while
// its folder still holds tables; else the working directory.
QString chooseTablesFolder(const Options& options, const Settings& stored,
                           const QString& workingDirectory,
                           const std::vector<InstalledTableSet>& installed);

// Whether two paths name the same folder.
bool sameFolder(const QString& a, const QString& b);

// Whether the folder holds a table set (its first table file).
bool holdsTables(const QString& folder);

}  // namespace qelvan
