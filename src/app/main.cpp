#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "app/keyboard_app.h"
#include "platform/platform.h"

namespace {

// One keyboard a user session: a lock file that the system frees if the program dies.
QString lockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("qelvan.lock"));
}

}  // namespace

int main(int argc, char* argv[]) {
    qelvan::chooseToolkitPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qelvan"));
    // The windows hide into the tray; only the close button ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QLockFile lock(lockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Qelvan"),
                        QStringLiteral("程式已經運行，不能再次裝載。"), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    qelvan::KeyboardApp keyboard(qelvan::createSystemDesktop(),
                                 qelvan::createSystemKeystrokeSender(), QDir::current(),
                                 qelvan::reportTableError);
    if (!keyboard.start()) return 1;
    // What this desktop does not let the keyboard do, told once in a box the user can close.
    const QString notice = keyboard.desktop().userNotice();
    if (!notice.isEmpty()) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Qelvan"), notice,
                                    QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
    // Once the window is up and drawn, while the user reaches for it: the first pointer
    // movement over a key then finds the composition board's window built.
    QTimer::singleShot(250, [&keyboard] { keyboard.prepareCompositionBoard(); });
    return app.exec();
}
