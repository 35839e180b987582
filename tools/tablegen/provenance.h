#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "sources.h"

namespace tablegen {

// The name of the file, beside a set's table files, that records the data it was made from.
inline constexpr char kSourcesRecord[] = "SOURCES";

// The record of the data a set was made from: a line per file read, with the Debian package that
// installed the file and the package's version as dpkg-query reports them ("-" when no package
// did or dpkg-query cannot tell), the SHA-256 of what was read and where the file was. `root` is
// the folder of the system the files belong to: "/" for this one, or a Debian system installed
// under a folder (a chroot), whose package database is then asked and whose files are named as
// that system sees them.
QByteArray sourcesRecord(const std::vector<InputFile>& inputs, const QString& root);

}  // namespace tablegen
