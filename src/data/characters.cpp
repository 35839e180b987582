/*
 * Measures, cuts and splits UTF-16 text by whole characters, a high surrogate followed by a low
 * one being one character. Cuts go through unitsOf, which turns a character count into a unit
 * offset.
 */
#include "data/characters.h"

#include <algorithm>

namespace qelvan {
namespace {

// UTF-16 length of the first n characters.
qsizetype unitsOf(QStringView text, qsizetype n) {
    // Stays 0 for n of 0 or less and stops at the text's end, so the cuts below stay in range.
    qsizetype i = 0;
    for (qsizetype c = 0; c < n && i < text.size(); ++c) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return i;
}

}  // namespace

qsizetype characterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    }
    return count;
}

QString leftCharacters(QStringView text, qsizetype n) {
    return text.first(unitsOf(text, n)).toString();
}

QStringView firstCharacterView(QStringView text) {
    return text.first(unitsOf(text, 1));
}

QString dropCharacters(QStringView text, qsizetype n) {
    return text.sliced(unitsOf(text, n)).toString();
}

QStringList splitCharacters(QStringView text) {
    // A text has no more characters than units, so this limit cuts nothing off.
    return splitCharacters(text, text.size());
}

QStringList splitCharacters(QStringView text, qsizetype maxCount) {
    QStringList out;
    // maxCount may be negative or far above the text's length; the clamp keeps the reservation
    // within the text's size.
    out.reserve(std::clamp<qsizetype>(maxCount, 0, text.size()));
    while (!text.isEmpty() && out.size() < maxCount) {
        const qsizetype len = unitsOf(text, 1);
        out << text.first(len).toString();
        text = text.sliced(len);
    }
    return out;
}

}  // namespace qelvan
