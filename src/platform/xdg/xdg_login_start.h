#pragma once

#include "platform/login_start.h"

namespace qelvan {

// An XDG autostart entry: io.github.qelvan.Qelvan.desktop in the autostart folder of the
// user's configuration folder, which GNOME, KDE Plasma, Xfce, LXQt and sway's session helpers
// read at login.
class XdgLoginStart : public LoginStart {
  public:
    explicit XdgLoginStart(QString autostartFolder);

    // Off also when the user has turned the entry off in the desktop's own settings (Hidden,
    // X-GNOME-Autostart-enabled), which keep the file.
    bool isOn() override;
    bool turnOn(const QString& program, const QStringList& arguments) override;
    bool turnOff() override;
    QString place() const override { return path_; }

    // The entry's Exec value for the command: every argument quoted the way launchers of
    // desktop files unquote it, so that no character of a path can change what is run.
    static QString execValue(const QString& program, const QStringList& arguments);

  private:
    QString path_;
};

}  // namespace qelvan
