#pragma once

#include <QByteArrayView>
#include <QString>

namespace qelvan {

// Decodes text in code page 950 (Microsoft's Big5). Bytes that do not form a character of the
// code page become U+FFFD; decoding never fails. This is the only place the program decodes
// Big5, so each platform can back it with its own converter.
QString decodeBig5(QByteArrayView bytes);

// Decodes the text of a table file: UTF-8 when the file started with a UTF-8 byte order mark,
// Big5 otherwise. Neither pairs CR or LF with another byte (a Big5 lead byte before them, or
// a UTF-8 sequence cut short by them, becomes U+FFFD alone), so decoding a whole file gives
// exactly the lines that decoding it line by line would.
enum class TableEncoding { Big5, Utf8 };
QString decodeTableText(QByteArrayView bytes, TableEncoding encoding);

}  // namespace qelvan
