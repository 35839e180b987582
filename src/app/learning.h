#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>

#include "data/learned_store.h"
#include "data/learned_words.h"
#include "data/table_data.h"
#include "model/text_lessons.h"

namespace qelvan {

// What the keyboard learned from the user, kept in a file of the user's: read beside the
// start (off the way of the first hover), written a moment after the picks that taught
// something and at the end. A problem with the file is told once; the keyboard goes on.
class Learning {
  public:
    using Tell = std::function<void(const QString&)>;
    Learning(QString path, Tell tell);
    ~Learning();

    // Reads the file in the background; the words learn meanwhile and keep what they learn.
    void load();
    LearnedWords* words() { return &words_; }
    const LearnedStore& store() const { return store_; }
    // Something may have been learned: it is written soon.
    void changed();
    // Writes what is not written yet, now (at the end).
    void saveNow();
    // Forgets everything learned, in the file too.
    bool forget();
    // Learns the user's own texts (UTF-8, or Big5 as the tables are) as if typed with the
    // tables; what was learned, or the problem with a file, for each.
    QStringList learnFiles(const QStringList& paths, const TableData& tables);

  private:
    void tellOnce(const QString& problem);
    void loaded(std::unique_ptr<LearnedWords> words, QString problem);

    LearnedStore store_;
    Tell tell_;
    LearnedWords words_;
    QTimer saveTimer_;
    std::thread loader_;
    bool loading_ = false;
    bool loaded_ = false;
    bool told_ = false;
};

// A text file of the user's: UTF-8 when it is valid UTF-8, else Big5.
QString readUserText(const QString& path, QString* problem);

// One line of what learning from a file did, for the terminal and the tray.
QString describeLearned(const QString& path, const TextLearned& learned, int newEntries);

}  // namespace qelvan
