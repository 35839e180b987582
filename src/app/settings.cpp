/*
 * Loads and saves the settings as an INI file through QSettings. load() starts from a default
 * Settings and replaces a field only with a value it accepts, so one bad entry costs only itself.
 * save() writes the same keys and removes those of unset values, which is how the next load()
 * finds them unset again. Both clear problem_ first, so it describes the latest call alone.
 */
#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qelvan {
namespace {

// The text "120, 45" gives QPoint(120, 45); "120" or "120,x" gives none, so half a position is
// never used.
std::optional<QPoint> readPosition(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    if (!value.isValid()) return std::nullopt;
    const QStringList parts = value.toString().split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool okX = false, okY = false;
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    if (!okX || !okY) return std::nullopt;
    return QPoint(x, y);
}

QString positionText(QPoint p) {
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

}  // namespace

QString scanModeName(ScanMode mode) {
    switch (mode) {
        case ScanMode::Step:
            return QStringLiteral("step");
        case ScanMode::Auto:
            return QStringLiteral("auto");
        case ScanMode::Off:
            break;
    }
    // Off leaves the switch to end here, so a value outside the enumerators is also named "off"
    // and the function always returns a word.
    return QStringLiteral("off");
}

std::optional<ScanMode> scanModeNamed(const QString& name) {
    // Compares with scanModeName() itself, so the two directions cannot drift apart. The match is
    // exact: "Auto" or an empty word gives none, which load() turns into Off.
    for (ScanMode mode : {ScanMode::Off, ScanMode::Step, ScanMode::Auto})
        if (name == scanModeName(mode)) return mode;
    return std::nullopt;
}

QString defaultSettingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("qelvan/qelvan.conf"));
}

Settings SettingsFile::load() {
    problem_.clear();
    Settings s;
    const QFileInfo info(path_);
    // No file yet is the ordinary first run: defaults, and problem_ stays empty.
    if (!info.exists()) return s;
    if (!info.isFile() || !info.isReadable()) {
        problem_ = QStringLiteral("cannot read the settings file %1").arg(path_);
        return s;
    }
    QSettings file(path_, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        problem_ = QStringLiteral("the settings file %1 is damaged; using the defaults").arg(path_);
        return s;
    }
    bool ok = false;
    const double zoom = file.value(QStringLiteral("zoom")).toDouble(&ok);
    // An out-of-range value is dropped, not clamped: 3.5 leaves the default 1, not 3. A missing
    // key leaves ok false and so also keeps the default.
    if (ok && zoom >= Settings::kMinZoom && zoom <= Settings::kMaxZoom) s.zoom = zoom;
    s.theme = themeNamed(file.value(QStringLiteral("theme")).toString()).value_or(Theme::Normal);
    s.dwellOn = file.value(QStringLiteral("dwell/on"), false).toBool();
    const int ms = file.value(QStringLiteral("dwell/ms")).toInt(&ok);
    if (ok && ms >= Settings::kMinDwellMs && ms <= Settings::kMaxDwellMs) s.dwellMs = ms;
    s.scanMode =
        scanModeNamed(file.value(QStringLiteral("scan/mode")).toString()).value_or(ScanMode::Off);
    // Runs after both have been read, and scanning wins: dwell/on=true with scan/mode=auto loads
    // as scanning without dwell clicking. The dwell time is kept.
    if (s.scanMode != ScanMode::Off) s.dwellOn = false;  // they exclude each other
    const int interval = file.value(QStringLiteral("scan/interval")).toInt(&ok);
    if (ok && interval >= Scanner::kMinIntervalMs && interval <= Scanner::kMaxIntervalMs)
        s.scanIntervalMs = interval;
    s.scanKey = file.value(QStringLiteral("scan/key")).toString();
    // The key's presence is tested because absent and false differ: absent leaves speak unset,
    // while false is a choice of silence.
    if (file.contains(QStringLiteral("scan/speak")))
        s.speak = file.value(QStringLiteral("scan/speak")).toBool();
    s.learning = file.value(QStringLiteral("learning"), true).toBool();
    s.directPosition = readPosition(file, QStringLiteral("position/direct"));
    s.boardPosition = readPosition(file, QStringLiteral("position/board"));
    const QString tables = file.value(QStringLiteral("tables")).toString();
    if (!tables.isEmpty()) s.tables = tables;
    s.keepBoardText = file.value(QStringLiteral("board/keep-text"), true).toBool();
    return s;
}

bool SettingsFile::save(const Settings& s) {
    problem_.clear();
    // The result is not looked at here; if the folder cannot be made, the write fails and the
    // status after sync() tells it.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(QStringLiteral("zoom"), s.zoom);
    file.setValue(QStringLiteral("theme"), themeName(s.theme));
    file.setValue(QStringLiteral("dwell/on"), s.dwellOn);
    file.setValue(QStringLiteral("dwell/ms"), s.dwellMs);
    file.setValue(QStringLiteral("scan/mode"), scanModeName(s.scanMode));
    file.setValue(QStringLiteral("scan/interval"), s.scanIntervalMs);
    if (s.scanKey.isEmpty())
        file.remove(QStringLiteral("scan/key"));
    else
        file.setValue(QStringLiteral("scan/key"), s.scanKey);
    if (s.speak)
        file.setValue(QStringLiteral("scan/speak"), *s.speak);
    else
        file.remove(QStringLiteral("scan/speak"));
    file.setValue(QStringLiteral("learning"), s.learning);
    for (const auto& [key, position] :
         {std::pair{QStringLiteral("position/direct"), s.directPosition},
          std::pair{QStringLiteral("position/board"), s.boardPosition}}) {
        // Without the removal, a position cleared in memory would come back from the file at the
        // next load().
        if (position)
            file.setValue(key, positionText(*position));
        else
            file.remove(key);
    }
    if (s.tables)
        file.setValue(QStringLiteral("tables"), *s.tables);
    else
        file.remove(QStringLiteral("tables"));
    file.setValue(QStringLiteral("board/keep-text"), s.keepBoardText);
    // Writes now, so that the status below covers the write itself; otherwise the destructor would
    // write after the check, too late to report.
    file.sync();
    if (file.status() != QSettings::NoError) {
        problem_ = QStringLiteral("cannot write the settings file %1").arg(path_);
        return false;
    }
    return true;
}

}  // namespace qelvan
