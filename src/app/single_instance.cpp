/*
 * Tries once to take the lock file and sorts the outcome into a result. The lock lasts as long as
 * the object, so the caller must keep it for the whole run.
 */
#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace qelvan {

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    // With 0 a lock never goes stale by age, so a long-running first copy keeps it.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        result_ = Result::First;
        return;
    }
    switch (lock_->error()) {
        case QLockFile::LockFailedError:
            result_ = Result::AlreadyRunning;
            return;
        case QLockFile::PermissionError:
            problem_ = QStringLiteral("cannot write the lock file %1").arg(lockPath);
            break;
        default:
            problem_ = QStringLiteral("cannot make the lock file %1").arg(lockPath);
            break;
    }
    result_ = Result::Unchecked;
}

QString defaultLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("qelvan.lock"));
}

}  // namespace qelvan
