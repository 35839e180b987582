#pragma once

#include <QStringView>

#include "data/table_data.h"
#include "model/learner.h"

namespace qelvan {

struct TextLearned {
    int words = 0;       // words of two characters or more
    int characters = 0;  // characters typed alone
};

// Learns a text the user wrote as if it had been typed with the keyboard: split into the
// longest words that the phrase list or the learned words know, each word a character and
// its tail, the rest single characters, the symbol page's symbols as symbols. What the tables
// cannot type (spaces, Latin letters) ends a run, as an edit key does.
TextLearned learnFromText(Learner& learner, const TableData& tables, QStringView text);

}  // namespace qelvan
