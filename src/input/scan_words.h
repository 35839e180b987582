#pragma once

#include <QString>
#include <vector>

#include "input/scan_order.h"

namespace qelvan {

// What auditory scanning says when the highlight comes to a stop: words of its own (a block,
// the edit row, the way up), or the name of a control (a key, a cell, a column by its first
// key, a grid row by its first cell).
struct ScanWords {
    QString words;
    std::vector<DwellTarget> nameOf;  // the first of these that has a name
};

ScanWords scanWords(const ScanItem& item);

}  // namespace qelvan
