/*
 * Keeps the learned words in a text file that several running programs may share. load() replays
 * the file's records into a LearnedWords; save() takes in what others wrote since, then appends
 * the unsaved changes. knownSize_ and generation_ tell how much of which writing of the file is in
 * memory: a different generation or a smaller file makes save() replay it from the start. A
 * negative knownSize_ bars appending, and the next save() goes through rewrite(), which replaces
 * the file under a new generation. Both write under the same lock file; load() takes no lock.
 */
#include "data/learned_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace qelvan {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A file larger than this is not read whole: what is past it is left out.
constexpr qint64 kMostBytesRead = 64 * 1024 * 1024;
constexpr int kLockWaitMs = 3000;
const QByteArray kHeader = "# qelvan learned words ";

QByteArray newGeneration() {
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// The header's first line: the mark that says which writing of the file this is.
QByteArray generationOf(QByteArrayView bytes) {
    // Without a line break the bytes count as one line. A first line that lacks the mark gives an
    // empty generation, the same as load() leaves for a missing file.
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView first = bytes.first(end < 0 ? bytes.size() : end);
    return first.startsWith(kHeader) ? first.sliced(kHeader.size()).toByteArray() : QByteArray();
}

QByteArray headerFor(const QByteArray& generation) {
    return kHeader + generation +
           "\n# What Qelvan learned from what you typed with it: w word uses seen time, "
           "n word next count time.\n# Erase it with \"qelvan --forget\" or the tray's "
           "\xE5\xBF\x98\xE8\xA8\x98\xE6\x89\x80\xE5\xAD\xB8.\n";
}

}  // namespace

LearnedStore::LearnedStore(QString path) : path_(std::move(path)) {}

QString LearnedStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qelvan/learned-words.txt");
}

bool LearnedStore::ensureFolder() {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem_ = QStringLiteral("cannot make the folder %1 for the learned words").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
    return true;
}

void LearnedStore::addRecords(LearnedWords& words, QByteArrayView bytes, bool lastLineMayBeCut) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool cut = end < 0;
        if (cut) end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty() || line.front() == '#') continue;
        LearnedChange change;
        if (parseChange(line, change)) {
            words.apply(change);
            ++lines_;
        } else if (cut && lastLineMayBeCut && (line.startsWith("w\t") || line.startsWith("n\t"))) {
            cutLine_ = true;  // written anew, not appended to
        } else {
            ++damaged_;
        }
    }
}

bool LearnedStore::load(LearnedWords& words) {
    problem_.clear();
    words.clear();
    damaged_ = 0;
    lines_ = 0;
    cutLine_ = false;
    QFile file(path_);
    if (!file.exists()) {
        knownSize_ = 0;
        generation_.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral(
                       "cannot read the learned words in %1 (%2): the keyboard goes "
                       "on without them")
                       .arg(path_, file.errorString());
        knownSize_ = -1;
        return false;
    }
    const QByteArray bytes = file.read(kMostBytesRead);
    const bool whole = file.atEnd();
    generation_ = generationOf(bytes);
    knownSize_ = bytes.size();
    // A save cut short by a crash leaves at most its last line unfinished.
    addRecords(words, bytes, true);
    // bound() queues the entries it drops as unsaved changes, and they are discarded with the rest
    // below, so a load by itself leaves nothing to save.
    words.bound();
    words.takeUnsaved();  // what the file says is saved
    if (!whole) {
        problem_ = QStringLiteral(
                       "the learned words in %1 are over %2 MB: only their start was "
                       "read")
                       .arg(path_)
                       .arg(kMostBytesRead / (1024 * 1024));
        knownSize_ = -1;  // written anew before anything is appended
        return false;
    }
    // A cut last line is not reported as a problem, yet the next save() replaces the file so that
    // nothing is appended to the fragment.
    if (cutLine_) knownSize_ = -1;
    if (damaged_ > 0) {
        problem_ = QStringLiteral("%1 damaged lines in the learned words in %2 were left out")
                       .arg(damaged_)
                       .arg(path_);
        knownSize_ = -1;
        return false;
    }
    return true;
}

bool LearnedStore::worthRewriting(const LearnedWords& words) const {
    // With 5000 entries the limit is 2 x 5000 + 1000 = 11000 lines. The fixed 1000 keeps a small
    // store from being rewritten after a handful of changes.
    return knownSize_ < 0 || lines_ > 2 * qint64(words.entryCount()) + 1000;
}

// Merges nothing from the file, so whatever is to survive must already be in the words.
bool LearnedStore::rewrite(const LearnedWords& words) {
    problem_.clear();
    if (!ensureFolder()) return false;
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        problem_ =
            QStringLiteral("the learned words in %1 are locked by another program").arg(path_);
        return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        problem_ = QStringLiteral("cannot write the learned words to %1 (%2)")
                       .arg(path_, file.errorString());
        return false;
    }
    file.setPermissions(kOwnerOnly);
    const QByteArray generation = newGeneration();
    QByteArray bytes = headerFor(generation);
    const std::vector<LearnedChange> records = words.records();
    for (const LearnedChange& c : records) bytes += formatChange(c);
    file.write(bytes);
    // commit() also fails when the write before it did, and the old file then stays as it was.
    if (!file.commit()) {
        problem_ = QStringLiteral("cannot write the learned words to %1 (%2)")
                       .arg(path_, file.errorString());
        return false;
    }
    // Set after the commit alone: when save() comes here with a negative knownSize_ and the
    // rewrite fails, it stays negative and the next save() tries the rewrite again.
    generation_ = generation;
    knownSize_ = bytes.size();
    lines_ = qint64(records.size());
    return true;
}

bool LearnedStore::save(LearnedWords& words) {
    problem_.clear();
    if (knownSize_ < 0) {
        // The file was damaged or unreadable: written anew from what memory holds.
        words.takeUnsaved();
        return rewrite(words);
    }
    if (!words.hasUnsaved()) return true;
    if (!ensureFolder()) return false;
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        problem_ =
            QStringLiteral("the learned words in %1 are locked by another program").arg(path_);
        return false;
    }
    QFile file(path_);
    // Asked before opening, which creates the file. NewOnly makes the open fail if another program
    // creates it in between.
    const bool fresh = !file.exists();
    if (fresh ? !file.open(QIODevice::ReadWrite | QIODevice::NewOnly, kOwnerOnly)
              : !file.open(QIODevice::ReadWrite)) {
        problem_ = QStringLiteral("cannot write the learned words to %1 (%2)")
                       .arg(path_, file.errorString());
        return false;
    }
    // What another program wrote since this one last looked.
    const std::vector<LearnedChange> mine = words.takeUnsaved();
    // Enough for the header's first line: 23 characters of mark, at most 16 hex digits and the
    // line break are 40 bytes.
    const QByteArray head = file.read(512);
    const QByteArray generation = generationOf(head);
    if (fresh || generation != generation_ || file.size() < knownSize_) {
        // Written anew meanwhile, or forgotten: read again from the start.
        file.seek(0);
        const QByteArray all = file.read(kMostBytesRead);
        // clear() empties the unsaved queue too, so `mine` had to be taken out before. It is put
        // back below with apply(), as learn() would queue it a second time.
        words.clear();
        lines_ = 0;
        addRecords(words, all, true);
        generation_ = generation;
        knownSize_ = all.size();
        for (const LearnedChange& c : mine) words.apply(c);
    } else if (file.size() > knownSize_) {
        // `mine` is already counted in the words here, so just the tail is added: with 900 bytes
        // known and 960 in the file, the last 60.
        file.seek(knownSize_);
        addRecords(words, file.read(file.size() - knownSize_), true);
    }
    QByteArray bytes;
    if (file.size() == 0) {
        generation_ = newGeneration();
        bytes = headerFor(generation_);
    } else if (file.seek(file.size() - 1) && file.read(1) != "\n") {
        bytes = "\n";  // after a line a crash cut short
    }
    for (const LearnedChange& c : mine) bytes += formatChange(c);
    // The reads above moved the position, and the file is not open in append mode.
    file.seek(file.size());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        problem_ = QStringLiteral("cannot write the learned words to %1 (%2)")
                       .arg(path_, file.errorString());
        // The file may hold a part of it now: written anew at the next save.
        knownSize_ = -1;
        // The changes have left the queue but are still in the words, from which the rewrite will
        // take them.
        return false;
    }
    knownSize_ = file.size();
    lines_ += qint64(mine.size());
    return true;
}

bool LearnedStore::forget(LearnedWords& words) {
    // The new generation makes another program's next save of changes replay the emptied file, so
    // that it drops what it had learned except its own unsaved changes.
    words.clear();
    return rewrite(words);
}

}  // namespace qelvan
