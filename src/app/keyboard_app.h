#pragma once

#include <QDir>
#include <functional>
#include <memory>

#include "data/table_files.h"
#include "windows/keyboard_window.h"

namespace qelvan {

// The program: the desktop, the direct window from the start, and the composition board from
// the first time it is needed.
class KeyboardApp : public KeyboardPair {
  public:
    using ErrorHandler = std::function<void(const TableFileError&)>;

    KeyboardApp(std::unique_ptr<Desktop> desktop, std::unique_ptr<KeystrokeSender> sender,
                QDir tables, ErrorHandler onTableError);
    ~KeyboardApp() override;

    // Starts the direct window; false when the table files could not be read.
    bool start();
    // Builds the composition board's window ahead of need, so that the first capture has only
    // the board's start-up (reading the tables) left to do. Nothing is read here.
    void prepareCompositionBoard();
    bool hasCompositionBoard() const { return boardStarted_; }

    KeyboardWindow& directWindow() override { return *direct_; }
    KeyboardWindow& compositionBoard() override;
    Desktop& desktop() override { return *desktop_; }
    KeystrokeSender& systemSender() override { return *sender_; }
    void quit() override;

  private:
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<KeystrokeSender> sender_;
    QDir tables_;
    TableReadCache tableCache_;  // the two windows share what they read from the same bytes
    ErrorHandler onTableError_;
    std::unique_ptr<KeyboardWindow> direct_;
    std::unique_ptr<KeyboardWindow> board_;
    bool boardStarted_ = false;
};

// Shows the table error to the user (message box and standard error).
void reportTableError(const TableFileError& error);

}  // namespace qelvan
