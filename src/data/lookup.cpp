#include "data/lookup.h"

#include "data/characters.h"

namespace qelvan {

std::optional<int> findPhraseStart(const TableData& data, QStringView text) {
    int i = 0;
    for (const QStringView entry : data.phraseIndex) {
        if (i++ == data.phraseIndexCount) break;
        if (entry.isEmpty() || text.isEmpty() || entry.front() != text.front()) continue;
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
    int i = 0;
    for (const QStringView line : data.hintLines) {
        if (i++ == data.hintCount) break;
        // The first unit inline rules out nearly every line without a call.
        if (line.size() < units || line.front() != character.front()) continue;
        if (line.first(units) != character) continue;
        if (firstCharacterView(line).size() != units) continue;  // a longer surrogate-pair head
        return line.sliced(units).toString();
    }
    return std::nullopt;
}

}  // namespace qelvan
