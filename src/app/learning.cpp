/*
 * Keeps a set of learned words in step with its file. A background thread reads the file into a
 * separate set, and a queued call brings that to the thread of saveTimer_, where it replaces
 * words_ and takes on what was learned meanwhile. Later changes arm a single-shot timer whose
 * timeout writes them. loading_ and loaded_ record how far the reading has come; the loader thread
 * touches neither. The free functions decode a user's text and describe what was learned from it.
 */
#include "app/learning.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "data/big5.h"
#include "model/learner.h"

namespace qelvan {
namespace {

constexpr int kSaveDelayMs = 1500;           // after the last pick that taught something
constexpr qint64 kMostTextBytes = 64 << 20;  // a text to learn from, at most

}  // namespace

Learning::Learning(QString path, Tell tell) : store_(std::move(path)), tell_(std::move(tell)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    QObject::connect(&saveTimer_, &QTimer::timeout, [this] { saveNow(); });
}

Learning::~Learning() {
    // The loader uses store_ through this, and destroying a std::thread that is still joinable
    // would end the program.
    if (loader_.joinable()) loader_.join();
}

void Learning::load() {
    if (loading_ || loader_.joinable()) return;
    loading_ = true;
    loader_ = std::thread([this] {
        // The loader fills a set of its own, so words_ can go on learning meanwhile without a
        // lock.
        auto words = std::make_unique<LearnedWords>();
        store_.load(*words);
        QString problem = store_.problem();
        // A problem from reading is kept in preference to one from rewriting.
        if (store_.worthRewriting(*words) && !store_.rewrite(*words) && problem.isEmpty())
            problem = store_.problem();
        // With saveTimer_ as context the call runs on the timer's thread, from its event loop. The
        // set travels as a raw pointer, which the unique_ptr in the call owns again.
        QMetaObject::invokeMethod(
            &saveTimer_,
            [this, w = words.release(), problem] {
                loaded(std::unique_ptr<LearnedWords>(w), problem);
            },
            Qt::QueuedConnection);
    });
}

void Learning::loaded(std::unique_ptr<LearnedWords> words, QString problem) {
    loader_.join();
    loading_ = false;
    loaded_ = true;
    // What was learned while the file was read goes on top of it.
    const std::vector<LearnedChange> meanwhile = words_.takeUnsaved();
    // Assigned in place, so a pointer handed out by words() stays valid.
    words_ = std::move(*words);
    words_.learn(meanwhile);
    if (!problem.isEmpty()) tellOnce(problem);
    changed();
}

void Learning::changed() {
    // A running timer is not restarted: with picks at 0 and 1000 ms, the save comes at 1500 ms.
    if (words_.hasUnsaved() && !saveTimer_.isActive()) saveTimer_.start();
}

void Learning::saveNow() {
    saveTimer_.stop();
    if (loading_) {
        loader_.join();  // at the end: the file is read first, so that nothing is lost
        QCoreApplication::sendPostedEvents(&saveTimer_);
        if (loading_) return;
    }
    // Never read: learning was off all along, and there is nothing to keep (no file is made).
    if (!loaded_) return;
    if (!store_.save(words_)) tellOnce(store_.problem());
}

bool Learning::forget() {
    saveTimer_.stop();
    if (loading_) {
        loader_.join();
        QCoreApplication::sendPostedEvents(&saveTimer_);
    }
    const bool done = store_.forget(words_);
    if (!done) tellOnce(store_.problem());
    return done;
}

QStringList Learning::learnFiles(const QStringList& paths, const TableData& tables) {
    QStringList report;
    Learner learner;
    learner.setWords(&words_);
    for (const QString& path : paths) {
        QString problem;
        const QString text = readUserText(path, &problem);
        if (!problem.isEmpty()) {
            report << problem;
            continue;
        }
        const int before = words_.entryCount();
        const TextLearned learned = learnFromText(learner, tables, text);
        report << describeLearned(path, learned, words_.entryCount() - before);
    }
    saveNow();
    // Also put in the report, because tellOnce() stays silent after the first problem.
    if (!store_.problem().isEmpty()) report << store_.problem();
    return report;
}

void Learning::tellOnce(const QString& problem) {
    if (told_ || problem.isEmpty()) return;
    told_ = true;
    if (tell_) tell_(problem);
}

// Leaves *problem untouched on success, so callers pass an empty string; an empty result without a
// problem is an empty file.
QString readUserText(const QString& path, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    if (file.size() > kMostTextBytes) {
        *problem = QStringLiteral("%1 is over %2 MB; nothing was learned from it")
                       .arg(path)
                       .arg(kMostTextBytes >> 20);
        return {};
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() has to come after
    // this line. Big5 bytes A4 A4, for instance, are not valid UTF-8 and lead to the Big5 decoder.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return decodeBig5(bytes);
}

QString describeLearned(const QString& path, const TextLearned& learned, int newEntries) {
    return QStringLiteral("learned %1 words and %2 single characters from %3 (%4 new entries)")
        .arg(learned.words)
        .arg(learned.characters)
        .arg(QFileInfo(path).fileName())
        .arg(newEntries);
}

}  // namespace qelvan
