#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/keyboard_app.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    qelvan::chooseToolkitPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qelvan"));
    QApplication::setApplicationVersion(QStringLiteral(QELVAN_VERSION));

    const qelvan::ParsedOptions parsed = qelvan::parseOptions(QApplication::arguments());
    if (!parsed.options) {
        std::fputs(qPrintable(parsed.message), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    // The windows hide into the tray; only the close button ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const qelvan::SingleInstance instance(qelvan::defaultLockPath());
    switch (instance.result()) {
        case qelvan::SingleInstance::Result::AlreadyRunning: {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Qelvan"),
                            QStringLiteral("程式已經運行，不能再次裝載。"), QMessageBox::Ok);
            box.exec();
            return 0;
        }
        case qelvan::SingleInstance::Result::Unchecked:
            std::fprintf(stderr, "qelvan: %s; starting without the check for a running copy\n",
                         qPrintable(instance.problem()));
            break;
        case qelvan::SingleInstance::Result::First:
            break;
    }

    // Settings from the user's configuration folder; the command line wins for this run.
    qelvan::SettingsFile settingsFile(qelvan::defaultSettingsPath());
    const qelvan::Settings stored = settingsFile.load();
    if (!settingsFile.problem().isEmpty())
        std::fprintf(stderr, "qelvan: %s\n", qPrintable(settingsFile.problem()));
    qelvan::Settings settings = stored;
    if (parsed.options->zoom) settings.zoom = *parsed.options->zoom;
    if (parsed.options->dwellMs) {
        settings.dwellOn = *parsed.options->dwellMs != 0;
        if (settings.dwellOn) settings.dwellMs = *parsed.options->dwellMs;
    }

    qelvan::KeyboardApp keyboard(qelvan::createSystemDesktop(),
                                 qelvan::createSystemKeystrokeSender(), QDir::current(),
                                 qelvan::reportTableError, settings, &settingsFile, stored);
    if (!keyboard.start()) return 1;
    QTimer::singleShot(0, [&keyboard] { keyboard.showTrayIcon(); });
    // What this desktop does not let the keyboard do, told once in a box the user can close.
    const QString notice = keyboard.desktop().userNotice();
    if (!notice.isEmpty()) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Qelvan"), notice,
                                    QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
    return app.exec();
}
