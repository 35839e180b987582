#pragma once

#include <QByteArray>
#include <QString>

#include "data/learned_words.h"

namespace qelvan {

// The file that keeps what was learned, in the user's data folder, readable by the user alone.
// It is a list of changes (see formatChange) that are added up when read: each save appends
// the changes since the last one under a lock, after taking in what another program (a second
// window, `--learn`) appended meanwhile, so that nothing written is ever rewritten in place.
// When the list has grown well past what it adds up to, it is written anew in one piece
// (atomically, by a rename) with one line an entry.
class LearnedStore {
  public:
    explicit LearnedStore(QString path);

    // qelvan/learned-words.txt in the user's data folder ($XDG_DATA_HOME, %LOCALAPPDATA%).
    static QString defaultPath();
    const QString& path() const { return path_; }

    // Reads the file into the words (which it replaces): everything it can, skipping lines
    // that are not records. False when nothing could be read or some lines were damaged;
    // problem() says why. A missing file reads as empty, with no problem.
    bool load(LearnedWords& words);
    // Writes the words' unsaved changes. False, with a problem, when the file cannot be
    // written (the changes are kept for the next try).
    bool save(LearnedWords& words);
    // Writes the file anew from the words, one line an entry.
    bool rewrite(const LearnedWords& words);
    // Whether the file holds so many more lines than entries that it is worth writing anew.
    bool worthRewriting(const LearnedWords& words) const;
    // Empties the file and the words.
    bool forget(LearnedWords& words);

    // What went wrong last; empty when the last operation went well.
    const QString& problem() const { return problem_; }

  private:
    // Adds the records in the bytes; counts the lines that are not records.
    void addRecords(LearnedWords& words, QByteArrayView bytes, bool lastLineMayBeCut);
    bool ensureFolder();

    QString path_;
    QString problem_;
    QByteArray generation_;  // the header's mark, new each time the file is written anew
    qint64 knownSize_ = -1;  // how much of the file is in memory
    qint64 lines_ = 0;       // records in the file
    int damaged_ = 0;
    bool cutLine_ = false;  // the last line was cut short (a crash while saving)
};

}  // namespace qelvan
