#pragma once

#include <QString>
#include <optional>

#include "big5_repertoire.h"
#include "generator.h"

namespace tablegen {

// Writes the sixteen files into the folder (created if missing): code page 950 (or UTF-8 with
// a byte order mark, for a set that says so), CR LF line ends. Board lines carry a prefix of the
// key position and a colon ("060:"). Returns an error message when a file cannot be written or a
// line holds a character Big5 lacks.
std::optional<QString> writeTables(const TableSet& set, const Big5Repertoire& big5,
                                   const QString& folder);

}  // namespace tablegen
