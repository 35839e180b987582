#pragma once

#include <QPoint>
#include <QString>
#include <optional>

#include "data/palette.h"
#include "input/scanner.h"

namespace qelvan {

// What the keyboard keeps between runs, in the user's configuration folder (never beside the
// table files).
struct Settings {
    static constexpr double kMinZoom = 1, kMaxZoom = 3;
    static constexpr int kMinDwellMs = 300, kMaxDwellMs = 3000, kDefaultDwellMs = 800;

    double zoom = 1;
    Theme theme = Theme::Normal;
    bool dwellOn = false;
    int dwellMs = kDefaultDwellMs;
    // Switch scanning; it and dwell clicking exclude each other.
    ScanMode scanMode = ScanMode::Off;
    int scanIntervalMs = Scanner::kDefaultIntervalMs;
    QString scanKey;  // a key taken as the select switch (X11, Windows); empty: none
    // Auditory scanning: each stop said as the highlight comes to it. Unset: on while a screen
    // reader runs when scanning starts.
    std::optional<bool> speak;
    // Where the user dragged each window; until then the start position holds.
    std::optional<QPoint> directPosition;
    std::optional<QPoint> boardPosition;
    // Learning the user's words from the picks, and offering them.
    bool learning = true;
    // The table set last chosen from the tray menu (its folder); none: the working directory.
    std::optional<QString> tables;
    // The composition board's text kept on disk as it is composed (draft.txt in the user's data
    // folder) and brought back at the next start; off, nothing of it is written.
    bool keepBoardText = true;

    bool operator==(const Settings&) const = default;
};

// The settings file and what reading or writing it ran into; the keyboard starts on the
// defaults whatever happens to the file.
class SettingsFile {
  public:
    explicit SettingsFile(QString path) : path_(std::move(path)) {}

    // The settings in the file; defaults for what is missing or out of range. A file that
    // cannot be read or parsed gives the defaults and a problem.
    Settings load();
    // Writes the settings; false, with a problem, when the file cannot be written.
    bool save(const Settings& settings);

    const QString& path() const { return path_; }
    // What went wrong last, for standard error.
    const QString& problem() const { return problem_; }

  private:
    QString path_;
    QString problem_;
};

// "off", "step", "auto" and back; none for another word.
QString scanModeName(ScanMode mode);
std::optional<ScanMode> scanModeNamed(const QString& name);

// The settings file's place: qelvan/qelvan.conf in the user's configuration folder.
QString defaultSettingsPath();

}  // namespace qelvan
