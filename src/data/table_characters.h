#pragma once

#include <QSet>

#include "data/table_data.h"

namespace qelvan {

// Every character the tables hold (groups, phrases, symbols): what the keyboard can show and
// type with them.
QSet<char32_t> tableCharacters(const TableData& data);

}  // namespace qelvan
