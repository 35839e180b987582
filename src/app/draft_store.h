#pragma once

#include <QString>

namespace qelvan {

// The composition board's text, kept on disk while it is being composed so that a crash, a kill
// or a logout loses none of it: one UTF-8 file, readable by the user alone (0600, its folder
// 0700), replaced whole on each save and removed when the board is emptied.
class DraftStore {
  public:
    // Larger files are not a draft of the board's: left alone, and told.
    static constexpr qint64 kMaxBytes = 1 << 20;

    explicit DraftStore(QString path) : path_(std::move(path)) {}

    // The text an earlier run kept; empty when there is none. A file that cannot be read, or is
    // not such a text, gives empty text and a problem, and stays where it is.
    QString load();
    // Keeps the text: the file holds the old text or the new one, never a part. Empty text
    // removes the file. False, with a problem, when it cannot be written.
    bool save(const QString& text);

    const QString& path() const { return path_; }
    // What went wrong last, for the user.
    const QString& problem() const { return problem_; }

  private:
    QString path_;
    QString problem_;
};

// draft.txt in the user's own data folder ($XDG_DATA_HOME/qelvan, %LOCALAPPDATA%\qelvan).
QString defaultDraftPath();

}  // namespace qelvan
