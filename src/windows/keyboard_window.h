#pragma once

#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "input/button.h"
#include "input/dwell.h"
#include "model/keyboard_model.h"
#include "output/edit_keys.h"
#include "platform/desktop.h"
#include "platform/keystroke_sender.h"
#include "windows/control_button.h"
#include "windows/window_layout.h"

namespace qelvan {

// One keyboard window, the direct window or the composition board: they differ by their layout
// alone. It draws a keyboard model and reports what the pointer does over its controls; what
// that does is for whoever listens.
class KeyboardWindow : public QWidget {
    Q_OBJECT
  public:
    // zoom: the keyboard's own size on top of the desktop's scaling, 1 to 3.
    KeyboardWindow(Desktop& desktop, bool composition, double zoom = 1);
    ~KeyboardWindow() override;

    bool isComposition() const { return composition_; }
    const WindowLayout& layout() const { return layout_; }
    WindowHandle handle();

    // Draws the model's grid, title, key colours and toggles; the key captions only change
    // with the board, and are drawn by showKeyCaptions.
    void showModel(const KeyboardModel& model);
    void showKeyCaptions(const KeyboardModel& model);

    ControlButton& cell(int index) { return *cells_[index]; }
    ControlButton& key(int key) { return *keys_[key]; }
    ControlButton& title() { return *control(ControlId::Title); }
    ControlButton* control(ControlId id) { return controls_.at(id); }
    QPlainTextEdit* textBox() { return textBox_; }  // composition board only
    // The composition board's text box as keys see it.
    KeystrokeSender& textBoxKeys() { return *textBoxSender_; }

    // The corner of a key or a cell, in twips from the window's corner.
    QPoint cornerTwips(PointerGoal goal) const;

    // Dwell clicking: the control filling up, and the right-click mode on the title.
    void showDwell(std::optional<DwellTarget> target, double progress);
    void showRightClickArmed(bool armed);
    ControlButton& controlOf(DwellTarget target);
    // Scanning: draws a plain highlight on these controls (empty = none).
    void showScanHighlight(const std::vector<DwellTarget>& targets);

    double zoom() const { return zoom_; }
    // Draws everything at the new size; the model is drawn again by the caller.
    void setZoom(double zoom);

    void setPointer(PointerShape shape);
    PointerShape pointer() const { return pointer_; }

    // The minimise button: into the tray where there is one, else an ordinary minimised
    // window that the taskbar brings back.
    void minimise(bool trayAvailable);
    // A left click on the tray icon shows a hidden window and hides a shown one.
    void trayClicked();
    // The window's tray icon, made when first asked for.
    QSystemTrayIcon& tray();

    // Window position in twips, as the switch between the windows computes it.
    int leftTwips() const;
    int topTwips() const;
    void moveToTwips(int left, int top);

  signals:
    void cellHovered(int cell);
    void cellPressed(int cell, Button button);
    void keyHovered(int key);
    void keyPressed(int key, Button button);
    void keyReleased(int key, Button button);
    void titleHovered();
    void backgroundHovered();
    void editKeyDown(EditKey key, Button button);
    void editKeyUp(EditKey key, Button button);
    void editKeyClicked(EditKey key);
    void sendPressed(Button button);
    void levelToggled();
    void schemeToggled();
    void minimiseClicked();
    void closeClicked();
    // The window wants its target in front again (after a drag, or another button).
    void targetWanted();
    // The user dragged the window to a new place.
    void dragged();
    // The pointer is over a control that dwell clicking can click, or over none.
    void pointerAt(std::optional<DwellTarget> target, QPoint globalPosition);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildControls();
    void layOut();
    QRect toPixels(int left, int top, int width, int height) const;
    void connectControls();
    ControlButton* makeButton(const ControlSpec& entry);
    void setInTaskbar(bool inTaskbar);

    Desktop& desktop_;
    const bool composition_;
    const WindowLayout& layout_;
    double zoom_;
    std::array<ControlButton*, kCellCount> cells_{};
    std::array<ControlButton*, kKeyCount> keys_{};
    std::map<ControlId, ControlButton*> controls_;
    QPlainTextEdit* textBox_ = nullptr;
    std::unique_ptr<KeystrokeSender> textBoxSender_;
    QSystemTrayIcon* tray_ = nullptr;
    ControlButton* dwelling_ = nullptr;
    QWidget* scanFrame_ = nullptr;
    // What the key colours were last drawn for.
    std::optional<std::pair<Level, Scheme>> drawnBoard_;
    std::optional<int> drawnHighlight_;
    bool minimisedToTaskbar_ = false;
    QPixmap background_;
    PointerShape pointer_ = PointerShape::Window;
    // Background drag: the pointer's offset from the window corner while the left button is held.
    bool dragging_ = false;
    QPoint dragOffset_;
};

QFont keyboardFont(const QString& family, double points, bool bold = false);

}  // namespace qelvan
