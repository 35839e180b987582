/*
 * Loads, replaces and removes the single text file that holds the composition board's draft. Both
 * load() and save() clear the last problem first, then either finish or leave a message for the
 * caller to show, so the problem always belongs to the latest call. save() makes the folder
 * private before it writes, and puts a new text in place through a temporary file that is renamed
 * over the old one.
 */
#include "app/draft_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace qelvan {
namespace {

constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// The mode bits alone (permissions() adds the current user's, which repeat the owner's).
constexpr QFileDevice::Permissions kModeBits =
    kFolderMode | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// What was typed is the user's alone: the folder too, even if something else made it. On Windows
// the user's local data folder is private by its access list, which the mode bits do not show.
bool ownersAlone(const QString& folder, QFileDevice::Permissions mode) {
#ifdef Q_OS_WIN
    (void)folder;
    (void)mode;
    return true;
#else
    // A folder at 0755 differs from 0700 under the mask and is changed; one already at 0700 is not
    // touched.
    return (QFile::permissions(folder) & kModeBits) == mode || QFile::setPermissions(folder, mode);
#endif
}
bool ownersAlone(QSaveFile& file, QFileDevice::Permissions mode) {
#ifdef Q_OS_WIN
    (void)file;
    (void)mode;
    return true;
#else
    return file.setPermissions(mode);
#endif
}

}  // namespace

QString defaultDraftPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("draft.txt"));
}

QString DraftStore::load() {
    problem_.clear();
    const QFileInfo info(path_);
    // A symbolic link whose target is gone does not "exist", yet it goes on to the isFile() test
    // and is reported instead of passing for a missing draft.
    if (!info.exists() && !info.isSymLink()) return {};
    QFile file(path_);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("cannot read the composition board's saved text %1").arg(path_);
        return {};
    }
    if (file.size() > kMaxBytes) {
        problem_ =
            QStringLiteral("%1 is too large to be the composition board's text; left as it is")
                .arg(path_);
        return {};
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // A null character is valid UTF-8, so the decoder would let it through; it is tested for
    // separately.
    if (utf8.hasError() || text.contains(QChar::Null)) {
        problem_ = QStringLiteral("the composition board's saved text %1 is damaged; left as it is")
                       .arg(path_);
        return {};
    }
    return text;
}

bool DraftStore::save(const QString& text) {
    problem_.clear();
    if (text.isEmpty()) {
        // Having no file already counts as success, so emptying the board twice is no error.
        if (!QFileInfo::exists(path_) || QFile::remove(path_)) return true;
        problem_ = QStringLiteral("cannot remove the composition board's saved text %1").arg(path_);
        return false;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder) || !ownersAlone(folder, kFolderMode)) {
        problem_ = QStringLiteral("cannot make the folder %1 for the composition board's text")
                       .arg(folder);
        return false;
    }
    QSaveFile file(path_);
    // The mode is set after opening and before the first byte is written, so the text is not
    // readable by others even while it is in the temporary file. Until commit() succeeds the old
    // draft stays in place.
    if (!file.open(QIODevice::WriteOnly) || !ownersAlone(file, kFileMode) ||
        file.write(text.toUtf8()) < 0 || !file.commit()) {
        problem_ = QStringLiteral("cannot write the composition board's text to %1: %2")
                       .arg(path_, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace qelvan
