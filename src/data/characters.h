#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qelvan {

// Texts are counted in characters (code points), never in UTF-16 units or bytes, so that a
// character outside the BMP from a UTF-8 table is never cut in half.

qsizetype characterCount(QStringView text);
// The first n characters (fewer if the text is shorter).
QString leftCharacters(QStringView text, qsizetype n);
// The text without its first n characters.
QString dropCharacters(QStringView text, qsizetype n);
inline QString firstCharacter(QStringView text) {
    return leftCharacters(text, 1);
}
// The first character as a view into the text (no copy), for loops over many lines.
QStringView firstCharacterView(QStringView text);
// Each character of the text as its own string.
QStringList splitCharacters(QStringView text);
// The first maxCount characters of the text, each as its own string: no more of a long line is
// read than is asked for.
QStringList splitCharacters(QStringView text, qsizetype maxCount);

}  // namespace qelvan
