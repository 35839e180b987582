#pragma once

#include <QStringList>
#include <optional>

#include "data/palette.h"
#include "input/scanner.h"

namespace qelvan {

// What the command line asks for this run; it wins over the stored settings.
struct Options {
    std::optional<double> zoom;         // --scale FACTOR, 1 to 3
    std::optional<int> dwellMs;         // --dwell MS, 300 to 3000; 0 turns dwell clicking off
    std::optional<ScanMode> scan;       // --scan off|step|auto
    std::optional<int> scanIntervalMs;  // --scan-interval MS, 300 to 5000
    std::optional<QString> scanKey;     // --scan-key KEY
    std::optional<bool> speak;          // --speak on|off
    std::optional<Theme> theme;         // --theme normal|contrast
    std::optional<QString> tables;      // --tables DIR: the folder of the table set, absolute
    std::optional<bool> startAtLogin;   // --start-at-login on|off: set it, and end
    bool atLogin = false;               // --at-login: started by the desktop at login
    std::optional<bool> learning;       // --learning on|off
    QStringList learnFrom;              // --learn FILE...: learn from them, and end
    bool forget = false;                // --forget: forget what was learned, and end
    bool listLearned = false;           // --learned: print what was learned, and end
};

struct ParsedOptions {
    std::optional<Options> options;  // none: the program ends with exitCode
    int exitCode = 0;
    QString message;  // help, version or the error, for the terminal
};

// Parses the arguments (argv[0] first) with Qt's command-line parser.
ParsedOptions parseOptions(const QStringList& arguments);

}  // namespace qelvan
