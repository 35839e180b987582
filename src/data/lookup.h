#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "data/table_data.h"

namespace qelvan {

// Position in phraseLines of the first phrase whose head is exactly this text, found through
// the first-character index; none when no index entry matches.
std::optional<int> findPhraseStart(const TableData& data, QStringView text);

// The hint text of the first hint line for this character; none when no line has it.
std::optional<QString> findHint(const TableData& data, QStringView character);

}  // namespace qelvan
