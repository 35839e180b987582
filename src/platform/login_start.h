#pragma once

#include <QString>
#include <QStringList>

namespace qelvan {

// Starting the keyboard when the user logs in: an entry of the user's own that the desktop
// reads at login (an XDG autostart file; on Windows a value under the user's Run key).
class LoginStart {
  public:
    virtual ~LoginStart() = default;

    // Whether the desktop will start the keyboard at the next login.
    virtual bool isOn() = 0;
    // Writes the entry, replacing one there, to run the program with the arguments; false,
    // with a problem, when it cannot be written.
    virtual bool turnOn(const QString& program, const QStringList& arguments) = 0;
    // Removes the entry; false, with a problem, when one is left.
    virtual bool turnOff() = 0;
    // Where the entry is kept, for messages.
    virtual QString place() const = 0;

    // What went wrong last.
    const QString& problem() const { return problem_; }

  protected:
    QString problem_;
};

}  // namespace qelvan
