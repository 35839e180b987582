#include "data/lookup.h"

#include "data/characters.h"

namespace qelvan {

std::optional<int> findPhraseStart(const TableData& data, QStringView text) {
    for (int i = 0; i < data.phraseIndexCount; ++i) {
        const QStringView entry = data.phraseIndex[i];
        const qsizetype headUnits = firstCharacterView(entry).size();
        if (headUnits == 0 || entry.first(headUnits) != text) continue;
        bool ok = false;
        const int number = entry.sliced(headUnits).toInt(&ok);
        return ok ? std::optional<int>(number - 1) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> findHint(const TableData& data, QStringView character) {
    // Hot path (every pointer movement over a cell): compare the head in place.
    const qsizetype units = character.size();
    if (units == 0) return std::nullopt;
    for (int i = 0; i < data.hintCount; ++i) {
        const QStringView line = data.hintLines[i];
        if (line.size() < units || line.first(units) != character) continue;
        if (firstCharacterView(line).size() != units) continue;  // a longer surrogate-pair head
        return line.sliced(units).toString();
    }
    return std::nullopt;
}

}  // namespace qelvan
