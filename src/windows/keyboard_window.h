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
#include "input/touch_press.h"
#include "model/keyboard_model.h"
#include "output/edit_keys.h"
#include "platform/desktop.h"
#include "platform/keystroke_sender.h"
#include "windows/control_button.h"
#include "windows/window_layout.h"

namespace qelvan {

// What a control of a window is: one of the single controls, a cell or a key.
struct ControlRef {
    enum class Kind { Single, Cell, Key };
    Kind kind;
    int index;  // the ControlId, the cell 0-41 or the key 0-120
    ControlId id() const { return ControlId(index); }
    bool operator==(const ControlRef&) const = default;
};

// One keyboard window, the direct window or the composition board: they differ by their layout
// alone. It draws a keyboard model and reports what the pointer does over its controls; what
// that does is for whoever listens. The controls are drawn on the window itself, which finds
// the one under the pointer: a widget each would cost the start-up several milliseconds.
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
    // Switch scanning: these controls are picked out (none: no highlight), and assistive
    // technology is told they are selected.
    void showScanHighlight(const std::vector<DwellTarget>& targets);

    // Every control, in the order they are drawn (a later one is on top of an earlier one).
    struct Placed {
        ControlButton* control;
        ControlRef ref;
    };
    const std::vector<Placed>& controls() const { return placed_; }
    // The control on top at this point of the window; none over the background.
    const Placed* controlAt(QPoint local) const;
    // What a left click on the control does (assistive technology's press action): the
    // pointer comes onto it, the button goes down and up on it.
    void clickControl(ControlRef ref);
    // For assistive technology: the hover hint of a control.
    QString hintOf(ControlRef ref) const;
    // The window's corner on the screen as the desktop has it: the toolkit's idea of it can lag
    // behind after the window manager has placed or re-shown the window.
    QPoint cornerOnScreen();

    double zoom() const { return zoom_; }
    // Draws everything at the new size; the model is drawn again by the caller.
    void setZoom(double zoom);
    // Draws everything in the theme's colours; the model (its own theme set) is drawn again by
    // the caller.
    void setTheme(Theme theme);
    const Palette& colours() const { return *palette_; }

    void setPointer(PointerShape shape);
    PointerShape pointer() const { return pointer_; }
    // The last press on the window was a finger's (or a pen's): the mouse pointer is not where
    // the next touch lands, so it is not placed for the actions of this press.
    bool touchDriven() const { return touchDriven_; }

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
    // The window was drawn for the first time.
    void drawn();
    // The pointer is over a control that dwell clicking can click, or over none.
    void pointerAt(std::optional<DwellTarget> target, QPoint globalPosition);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void buildControls();
    void applyPalette();
    void layOut();
    QRect toPixels(int left, int top, int width, int height) const;
    ControlButton* makeButton(const ControlSpec& entry);
    ControlButton* add(ControlButton::Face face, ControlRef ref);
    // What the controls report, as the mouse, a finger or a click of assistive technology
    // gives it. A hover gives what dwell clicking may click there.
    std::optional<DwellTarget> controlHovered(const Placed& placed);
    void controlMoved(const Placed& placed, QPoint globalPosition);
    void controlPressed(const Placed& placed, Button button);
    void controlReleased(const Placed& placed, Button button, bool inside);
    // A finger lands on, moves over and lifts from the window.
    void fingerDown(QMouseEvent* event);
    void fingerMoved(QMouseEvent* event);
    void fingerUp(QMouseEvent* event);
    void updateCursor();
    // The control under the pointer changes (none: the background).
    void setHovered(const Placed* over);
    const Placed& placedOf(ControlRef ref) const;
    void setInTaskbar(bool inTaskbar);

    Desktop& desktop_;
    const bool composition_;
    const WindowLayout& layout_;
    double zoom_;
    const Palette* palette_ = &paletteOf(Theme::Normal);
    std::vector<std::unique_ptr<ControlButton>> owned_;
    std::vector<Placed> placed_;
    std::array<ControlButton*, kCellCount> cells_{};
    std::array<ControlButton*, kKeyCount> keys_{};
    std::map<ControlId, ControlButton*> controls_;
    QPlainTextEdit* textBox_ = nullptr;
    std::unique_ptr<KeystrokeSender> textBoxSender_;
    QSystemTrayIcon* tray_ = nullptr;
    ControlButton* dwelling_ = nullptr;
    std::vector<ControlButton*> scanned_;
    const KeyboardModel* model_ = nullptr;  // the model drawn last, for hover hints
    // The control under the pointer, and the one a held button went down on (it has the
    // pointer until every button is up again; none: the background has it).
    const Placed* hovered_ = nullptr;
    std::optional<const Placed*> grabbed_;
    std::optional<PointerShape> cursorShown_;
    // What the key colours were last drawn for.
    std::optional<std::pair<Level, Scheme>> drawnBoard_;
    std::optional<int> drawnHighlight_;
    bool minimisedToTaskbar_ = false;
    bool drawn_ = false;
    BackgroundTexture background_;  // at the window's zoom and theme
    PointerShape pointer_ = PointerShape::Window;
    // The control a finger is on, and its tap or long press.
    const Placed* touched_ = nullptr;
    TouchPress touch_;
    bool touchDriven_ = false;
    // Background drag: the pointer's offset from the window corner while the left button is held.
    bool dragging_ = false;
    QPoint dragOffset_;
};

QFont keyboardFont(const QString& family, double points, bool bold = false);

}  // namespace qelvan
