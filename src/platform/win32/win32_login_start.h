#pragma once

#include "platform/login_start.h"

namespace qelvan {

// A value named Qelvan under the user's Run key, which Windows starts at login; no
// administrator is needed for the user's own key.
class Win32LoginStart : public LoginStart {
  public:
    // The key, as QSettings names registry keys (HKEY_CURRENT_USER\...).
    explicit Win32LoginStart(QString key);

    bool isOn() override;
    bool turnOn(const QString& program, const QStringList& arguments) override;
    bool turnOff() override;
    QString place() const override { return key_ + QStringLiteral("\\Qelvan"); }

    // The command line for the program and its arguments, each quoted so that Windows splits
    // it back into exactly these words.
    static QString commandLine(const QString& program, const QStringList& arguments);

  private:
    QString key_;
};

}  // namespace qelvan
