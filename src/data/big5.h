#pragma once

#include <QByteArrayView>
#include <QString>

namespace qelvan {

// Decodes text in code page 950 (Microsoft's Big5). Bytes that do not form a character of the
// code page become U+FFFD; decoding never fails. This is the only place the program decodes
// Big5, so each platform can back it with its own converter.
QString decodeBig5(QByteArrayView bytes);

// Decodes one line of a table file: UTF-8 when the file started with a UTF-8 byte order mark,
// Big5 otherwise.
enum class TableEncoding { Big5, Utf8 };
QString decodeTableLine(QByteArrayView bytes, TableEncoding encoding);

}  // namespace qelvan
