#pragma once

#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <map>
#include <memory>

#include "app/keyboard_state.h"
#include "platform/desktop.h"
#include "platform/keystroke_sender.h"
#include "windows/control_button.h"
#include "windows/window_layout.h"

namespace qelvan {

class KeyboardWindow;

// What a window needs of the program around it: the other window, the desktop, the end.
class KeyboardPair {
  public:
    virtual ~KeyboardPair() = default;
    virtual KeyboardWindow& directWindow() = 0;
    // Brings the composition board into being, hidden and started up, on first use.
    virtual KeyboardWindow& compositionBoard() = 0;
    virtual Desktop& desktop() = 0;
    // Types into the focused window of the desktop.
    virtual KeystrokeSender& systemSender() = 0;
    virtual void quit() = 0;
};

// One keyboard window: the direct window or the composition board. Both are this class; they
// differ by their layout and the isComposition flag, and share every handler.
class KeyboardWindow : public QWidget {
    Q_OBJECT
  public:
    KeyboardWindow(KeyboardPair& pair, bool composition);
    ~KeyboardWindow() override;

    KeyboardState state;

    bool isComposition() const { return composition_; }
    const WindowLayout& layout() const { return layout_; }
    KeyboardPair& pair() { return pair_; }
    Desktop& desktop() { return pair_.desktop(); }
    WindowHandle handle();

    ControlButton& cell(int index) { return *cells_[index]; }
    ControlButton& key(int keyNumber) { return *keys_[keyNumber - kFirstKey]; }
    ControlButton& title() { return *control(ControlId::Title); }
    ControlButton* control(ControlId id) { return controls_.at(id); }
    QPlainTextEdit* textBox() { return textBox_; }  // composition board only
    QSystemTrayIcon& tray();

    // Hands the output back before a send: the direct window activates its target, the
    // composition board focuses its text box.
    void focusOutput();
    // Where this window's keys go: the target (through the desktop) or the text box.
    KeystrokeSender& output();
    void setPointer(PointerShape shape);
    PointerShape pointer() const { return pointer_; }

    // Window position in twips, as the switch between the windows computes it.
    int leftTwips() const;
    int topTwips() const;
    void moveToTwips(int left, int top);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildControls();
    void connectHandlers();
    ControlButton* makeButton(const ControlSpec& entry);

    KeyboardPair& pair_;
    const bool composition_;
    const WindowLayout& layout_;
    std::array<ControlButton*, kCellCount> cells_{};
    std::array<ControlButton*, kKeyCount> keys_{};
    std::map<ControlId, ControlButton*> controls_;
    QPlainTextEdit* textBox_ = nullptr;
    std::unique_ptr<KeystrokeSender> textBoxSender_;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer timer1_;
    QPixmap background_;
    PointerShape pointer_ = PointerShape::Window;
    // Background drag: the pointer's offset from the window corner while the left button is held.
    bool dragging_ = false;
    QPoint dragOffset_;
};

QFont keyboardFont(const QString& family, double points, bool bold = false);

}  // namespace qelvan
