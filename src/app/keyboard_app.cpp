#include "app/keyboard_app.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"

namespace qelvan {

KeyboardApp::KeyboardApp(std::unique_ptr<Desktop> desktop, std::unique_ptr<KeystrokeSender> sender,
                         QDir tables, ErrorHandler onTableError)
    : desktop_(std::move(desktop)),
      sender_(std::move(sender)),
      tables_(std::move(tables)),
      onTableError_(std::move(onTableError)) {}

KeyboardApp::~KeyboardApp() = default;

bool KeyboardApp::start() {
    direct_ = std::make_unique<KeyboardWindow>(*this, false);
    if (auto error = startUpWindow(*direct_, tables_, true, &tableCache_)) {
        direct_->hide();
        onTableError_(*error);
        return false;
    }
    return true;
}

void KeyboardApp::prepareCompositionBoard() {
    if (!board_) board_ = std::make_unique<KeyboardWindow>(*this, true);
}

KeyboardWindow& KeyboardApp::compositionBoard() {
    if (!boardStarted_) {
        prepareCompositionBoard();
        // Every table is read again now; what has not changed is shared with the direct window.
        if (auto error = startUpWindow(*board_, tables_, false, &tableCache_)) {
            onTableError_(*error);
            std::exit(EXIT_FAILURE);  // the tables went away under a running keyboard
        }
        boardStarted_ = true;
    }
    return *board_;
}

void KeyboardApp::quit() {
    if (board_) board_->hide();
    if (direct_) direct_->hide();
    QCoreApplication::exit(0);
}

void reportTableError(const TableFileError& error) {
    const QString message = error.message();
    std::fprintf(stderr, "qelvan: %s\n", qPrintable(message));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Qelvan"), message, QMessageBox::Ok);
    box.exec();
}

}  // namespace qelvan
