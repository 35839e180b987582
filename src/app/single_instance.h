#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qelvan {

// One keyboard a user session: a lock file that the system frees if the program dies.
class SingleInstance {
  public:
    enum class Result {
        First,           // this copy holds the lock
        AlreadyRunning,  // a running copy holds it
        Unchecked,       // the lock could not be taken for another reason; start all the same
    };

    explicit SingleInstance(const QString& lockPath);
    Result result() const { return result_; }
    // Why the check could not be made, for Unchecked.
    const QString& problem() const { return problem_; }

  private:
    std::unique_ptr<QLockFile> lock_;
    Result result_;
    QString problem_;
};

// The lock's place: the user's runtime folder, else the temporary folder.
QString defaultLockPath();

}  // namespace qelvan
