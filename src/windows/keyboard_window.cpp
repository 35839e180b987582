#include "windows/keyboard_window.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "data/characters.h"
#include "data/lookup.h"
#include "windows/artwork.h"
#include "windows/keyboard_accessible.h"
#include "windows/text_box_sender.h"

namespace qelvan {
namespace {

constexpr int kCellWidth = 495, kCellHeight = 375, kKeyWidth = 495, kKeyHeight = 255;
constexpr double kCellFont = kStartFont, kKeyFont = 9, kTextBoxFont = 10.5;

// The pointer shapes at the keyboard's size: the desktop's own at the normal size, drawn ones
// as large as the keyboard beyond it.
QCursor cursorOf(PointerShape shape, bool composition, double zoom) {
    const bool scaled = zoom > 1;
    switch (shape) {
        case PointerShape::SizeAll:
            return scaled ? drawnCursor(Qt::SizeAllCursor, zoom) : QCursor(Qt::SizeAllCursor);
        case PointerShape::IBeam:
            return scaled ? drawnCursor(Qt::IBeamCursor, zoom) : QCursor(Qt::IBeamCursor);
        case PointerShape::WindowIcon:
            return QCursor(keyboardPicture(composition, zoom), 0, 0);
        case PointerShape::Send:
            return sendCursor(zoom);
        case PointerShape::Arrow:
        case PointerShape::Window:
            return scaled ? drawnCursor(Qt::ArrowCursor, zoom) : QCursor(Qt::ArrowCursor);
    }
    return Qt::ArrowCursor;
}

constexpr std::pair<ControlId, EditKey> kEditKeyControls[] = {
    {ControlId::Esc, EditKey::Esc},          {ControlId::Backspace, EditKey::Backspace},
    {ControlId::Delete, EditKey::Delete},    {ControlId::Space, EditKey::Space},
    {ControlId::Enter, EditKey::Enter},      {ControlId::ArrowLeft, EditKey::Left},
    {ControlId::ArrowRight, EditKey::Right}, {ControlId::ArrowUp, EditKey::Up},
    {ControlId::ArrowDown, EditKey::Down},
};

// A touch screen or a pen (a touch pad moves the mouse pointer).
bool byFingerDevice(const QSinglePointEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    if (!device) return false;
    switch (device->type()) {
        case QInputDevice::DeviceType::TouchScreen:
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            return true;
        default:
            return false;
    }
}

// A finger or a pen, as the toolkit reports it: by its device, or by the mouse events the
// toolkit (Linux, Windows' pen and touch) or Windows itself makes from it.
bool byFinger(const QMouseEvent& event) {
    if (event.source() == Qt::MouseEventSynthesizedBySystem ||
        event.source() == Qt::MouseEventSynthesizedByQt)
        return true;
    return byFingerDevice(event);
}

// Windows makes a right click of its own from a finger held down: the long press is that here.
bool systemsRightClick(const QMouseEvent& event) {
    return event.source() == Qt::MouseEventSynthesizedBySystem && event.button() == Qt::RightButton;
}

}  // namespace

QFont keyboardFont(const QString& family, double points, bool bold) {
    QFont font;
    // The Song faces the layout names, then a Traditional Chinese face found on Linux.
    font.setFamilies({family, QStringLiteral("宋体"), QStringLiteral("新宋体"),
                      QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing TW MBE")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

KeyboardWindow::KeyboardWindow(Desktop& desktop, bool composition, double zoom)
    : QWidget(nullptr),
      desktop_(desktop),
      composition_(composition),
      layout_(composition ? compositionBoardLayout() : directWindowLayout()),
      zoom_(zoom),
      touch_(TouchPress::Actions{[this] {
                                     if (touched_)
                                         controlPressed(*touched_, TouchPress::kLongPress);
                                 },
                                 [this](std::optional<double> progress) {
                                     if (touched_) touched_->control->setProgress(progress);
                                 }}) {
    installKeyboardAccessibility();  // before anything below can make the window's interface
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool;
    // The direct window must never take the focus from the application it types into; the
    // composition board needs it for its text box.
    if (!composition) flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Titled apart, so that a screen reader, a window list or a script tells the two apart.
    setWindowTitle(composition ? QStringLiteral("Qelvan 寫字板") : QStringLiteral("Qelvan"));
    setWindowIcon(keyboardIcon(composition));
    setMouseTracking(true);

    buildControls();
    applyPalette();
    layOut();
    makeKeyboardAccessible(this);
    desktop_.prepareKeyboardWindow(handle(), composition);
}

KeyboardWindow::~KeyboardWindow() = default;

QRect KeyboardWindow::toPixels(int left, int top, int width, int height) const {
    const double perTwip = zoom_ / kTwipsPerPixel;
    return QRect(int(std::lrint(left * perTwip)), int(std::lrint(top * perTwip)),
                 int(std::lrint(width * perTwip)), int(std::lrint(height * perTwip)));
}

void KeyboardWindow::setTheme(Theme theme) {
    if (&paletteOf(theme) == palette_) return;
    palette_ = &paletteOf(theme);
    applyPalette();
    layOut();
    drawnBoard_.reset();  // every key takes the theme's colours at the next showModel
}

// The colours of everything the model does not colour: the title, the edit keys, the toolkit's
// buttons and text box.
void KeyboardWindow::applyPalette() {
    for (const std::unique_ptr<ControlButton>& control : owned_) control->setPalette(*palette_);
    for (const ControlSpec& entry : layout_.controls)
        controls_.at(entry.id)->setColours(entry.id == ControlId::Title ? palette_->title
                                                                        : palette_->drawnControl);
    if (!palette_->styledControl && !palette_->textBox) {
        setPalette(QPalette());  // the style's own
        return;
    }
    QPalette colours = QApplication::palette();
    if (palette_->styledControl) {
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window})
            colours.setColor(role, colourOf(palette_->styledControl->back));
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
            colours.setColor(role, colourOf(palette_->styledControl->text));
    }
    if (palette_->textBox) {
        colours.setColor(QPalette::Base, colourOf(palette_->textBox->back));
        colours.setColor(QPalette::Text, colourOf(palette_->textBox->text));
    }
    setPalette(colours);
}

void KeyboardWindow::setZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    layOut();
}

// Places and sizes everything at the window's zoom: geometry, fonts and pictures are made anew
// at the size they are shown, so they stay sharp.
void KeyboardWindow::layOut() {
    setFixedSize(toPixels(0, 0, layout_.width, layout_.height).size());
    background_ = BackgroundTexture(QSize(int(std::ceil(layout_.backgroundWidth * zoom_)),
                                          int(std::ceil(layout_.backgroundHeight * zoom_))),
                                    palette_->background, palette_->backgroundNoise);
    for (const ControlSpec& entry : layout_.controls) {
        ControlButton* button = controls_.at(entry.id);
        button->setGeometry(toPixels(entry.left, entry.top, entry.width, entry.height));
        button->setFont(
            keyboardFont(entry.id == ControlId::Title ? QStringLiteral("宋体") : layout_.fontFamily,
                         entry.fontPoints * zoom_, entry.bold));
        if (entry.picture != Picture::None) button->setPicture(pictureOf(entry.picture, zoom_));
    }
    for (int i = 0; i < kCellCount; ++i) {
        cells_[i]->setGeometry(
            toPixels(layout_.cellLeft(i), layout_.cellTop(i), kCellWidth, kCellHeight));
        QFont f = cells_[i]->font();
        f.setPointSizeF(kCellFont * zoom_);
        cells_[i]->setFont(f);
    }
    const QFont keyFont = keyboardFont(QStringLiteral("宋体"), kKeyFont * zoom_);
    for (int k = 0; k < kKeyCount; ++k) {
        keys_[k]->setGeometry(
            toPixels(layout_.keyLeft(k), layout_.keyTop(k), kKeyWidth, kKeyHeight));
        keys_[k]->setFont(keyFont);
    }
    cursorShown_.reset();
    updateCursor();
    if (textBox_) {
        textBox_->viewport()->setCursor(cursorOf(PointerShape::IBeam, composition_, zoom_));
        textBox_->setGeometry(toPixels(120, 120, 8415, 1095));
        textBox_->setFont(keyboardFont(QStringLiteral("宋体"), kTextBoxFont * zoom_));
    }
    update();
}

ControlButton* KeyboardWindow::add(ControlButton::Face face, ControlRef ref) {
    owned_.push_back(std::make_unique<ControlButton>(this, face));
    placed_.push_back({owned_.back().get(), ref});
    return owned_.back().get();
}

ControlButton* KeyboardWindow::makeButton(const ControlSpec& entry) {
    ControlButton* button = add(entry.face, {ControlRef::Kind::Single, int(entry.id)});
    button->setCaption(entry.caption);
    button->setToolTip(entry.tooltip);
    button->setPointer(entry.pointer);
    return button;
}

// Cells are drawn over the title and keys over everything, as the layout has them overlap.
void KeyboardWindow::buildControls() {
    owned_.reserve(layout_.controls.size() + kCellCount + kKeyCount);
    placed_.reserve(owned_.capacity());
    for (const ControlSpec& entry : layout_.controls) controls_[entry.id] = makeButton(entry);

    const QFont cellFont = keyboardFont(QStringLiteral("宋体"), kCellFont);
    for (int i = 0; i < kCellCount; ++i) {
        cells_[i] = add(ControlButton::Face::Graphical, {ControlRef::Kind::Cell, i});
        cells_[i]->setFont(cellFont);
    }
    for (int k = 0; k < kKeyCount; ++k)
        keys_[k] = add(ControlButton::Face::Graphical, {ControlRef::Kind::Key, k});
    if (layout_.hasTextBox) {
        textBox_ = new QPlainTextEdit(this);
        textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        textBoxSender_ = std::make_unique<TextBoxSender>(textBox_);
    }
}

const KeyboardWindow::Placed* KeyboardWindow::controlAt(QPoint local) const {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
        if (it->control->geometry().contains(local)) return &*it;
    return nullptr;
}

const KeyboardWindow::Placed& KeyboardWindow::placedOf(ControlRef ref) const {
    switch (ref.kind) {
        case ControlRef::Kind::Single:
            for (const Placed& p : placed_)
                if (p.ref == ref) return p;
            break;
        case ControlRef::Kind::Cell:
            return placed_[layout_.controls.size() + std::size_t(ref.index)];
        case ControlRef::Kind::Key:
            return placed_[layout_.controls.size() + kCellCount + std::size_t(ref.index)];
    }
    return placed_.front();
}

std::optional<DwellTarget> KeyboardWindow::controlHovered(const Placed& placed) {
    const ControlRef ref = placed.ref;
    switch (ref.kind) {
        case ControlRef::Kind::Cell:
            setPointer(PointerShape::Arrow);
            emit cellHovered(ref.index);
            return DwellTarget{DwellTarget::Kind::Cell, ref.index, composition_};
        case ControlRef::Kind::Key:
            setPointer(PointerShape::Arrow);
            emit keyHovered(ref.index);
            return DwellTarget{DwellTarget::Kind::Key, ref.index, composition_};
        case ControlRef::Kind::Single:
            break;
    }
    for (auto [id, key] : kEditKeyControls)
        if (id == ref.id()) return DwellTarget{DwellTarget::Kind::EditKey, int(key), composition_};
    switch (ref.id()) {
        case ControlId::Title:
            emit titleHovered();
            return DwellTarget{DwellTarget::Kind::Title, 0, composition_};
        case ControlId::TabOrSend:
            return composition_ ? DwellTarget{DwellTarget::Kind::Send, 0, true}
                                : DwellTarget{DwellTarget::Kind::EditKey, int(EditKey::Tab), false};
        case ControlId::Close:
            // The other controls click only with a button.
            setPointer(PointerShape::Arrow);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void KeyboardWindow::controlMoved(const Placed& placed, QPoint at) {
    emit pointerAt(controlHovered(placed), at);
}

void KeyboardWindow::controlPressed(const Placed& placed, Button button) {
    if (button == Button::Left) placed.control->setHeld(true);
    const ControlRef ref = placed.ref;
    switch (ref.kind) {
        case ControlRef::Kind::Cell:
            emit cellPressed(ref.index, button);
            return;
        case ControlRef::Kind::Key:
            emit keyPressed(ref.index, button);
            return;
        case ControlRef::Kind::Single:
            break;
    }
    for (auto [id, key] : kEditKeyControls)
        if (id == ref.id()) {
            emit editKeyDown(key, button);
            return;
        }
    if (ref.id() == ControlId::TabOrSend && composition_) emit sendPressed(button);
}

void KeyboardWindow::controlReleased(const Placed& placed, Button button, bool inside) {
    ControlButton* control = placed.control;
    const bool clicked = control->held() && button == Button::Left;
    if (clicked) control->setHeld(false);
    const ControlRef ref = placed.ref;
    if (ref.kind == ControlRef::Kind::Key) emit keyReleased(ref.index, button);
    if (ref.kind != ControlRef::Kind::Single) return;
    for (auto [id, key] : kEditKeyControls)
        if (id == ref.id()) {
            emit editKeyUp(key, button);
            if (clicked && inside) emit editKeyClicked(key);
            return;
        }
    if (!clicked || !inside) return;
    switch (ref.id()) {
        case ControlId::TabOrSend:
            if (!composition_) emit editKeyClicked(EditKey::Tab);
            return;
        case ControlId::LevelToggle:
            emit levelToggled();
            // Away from the text box, so real keys don't land in it by surprise.
            setFocus();
            return;
        case ControlId::SchemeToggle:
            emit schemeToggled();
            setFocus();
            return;
        case ControlId::Minimise:
            emit minimiseClicked();
            return;
        case ControlId::Close:
            emit closeClicked();
            return;
        default:
            return;
    }
}

void KeyboardWindow::clickControl(ControlRef ref) {
    const Placed& placed = placedOf(ref);
    const QPoint at = mapToGlobal(placed.control->geometry().center());
    touchDriven_ = false;
    controlMoved(placed, at);
    controlPressed(placed, Button::Left);
    controlReleased(placed, Button::Left, true);
}

void KeyboardWindow::showModel(const KeyboardModel& model) {
    model_ = &model;
    for (int i = 0; i < kCellCount; ++i) {
        const GridCell& c = model.cell(i);
        cells_[i]->setCaption(c.text);
        cells_[i]->setFontSize(c.points * zoom_);
        cells_[i]->setColours(model.cellSwatch(i));
    }
    // Key colours change with the board (every key) or the highlight (two keys): a hover
    // repaints only what changed.
    const std::pair<Level, Scheme> board{model.level(), model.scheme()};
    if (!drawnBoard_ || *drawnBoard_ != board) {
        for (int k = 0; k < kKeyCount; ++k) keys_[k]->setColours(model.keySwatch(k));
        drawnBoard_ = board;
    } else if (drawnHighlight_ != model.highlightedKey()) {
        for (const std::optional<int>& k : {drawnHighlight_, model.highlightedKey()})
            if (k) keys_[*k]->setColours(model.keySwatch(*k));
    }
    drawnHighlight_ = model.highlightedKey();
    title().setCaption(model.title());
    // The level's numeral, read aloud as a word: a screen reader says "I" for Ⅰ.
    ControlButton& level = *control(ControlId::LevelToggle);
    level.setCaption(model.level() == Level::Two ? QStringLiteral("Ⅱ") : QStringLiteral("Ⅰ"));
    level.setSpokenName(model.level() == Level::Two ? QStringLiteral("二級")
                                                    : QStringLiteral("一級"));
    level.setChecked(model.level() == Level::Two);
    // The button names the scheme the next click switches to.
    const SchemeName scheme = model.schemeToggleName();
    control(ControlId::SchemeToggle)->setCaption(scheme.face.toString());
    control(ControlId::SchemeToggle)->setSpokenName(scheme.name.toString());
    control(ControlId::SchemeToggle)->setChecked(model.scheme() == Scheme::Radical);
}

void KeyboardWindow::showKeyCaptions(const KeyboardModel& model) {
    for (int k = 0; k < kKeyCount; ++k) keys_[k]->setCaption(model.keyCaption(k));
    // Named for the tables read: the tray menu can switch them while the keyboard runs.
    control(ControlId::SchemeToggle)
        ->setToolTip(model.phoneticName().name.toString() + QStringLiteral("、部首字盤轉換"));
}

ControlButton& KeyboardWindow::controlOf(DwellTarget target) {
    switch (target.kind) {
        case DwellTarget::Kind::Cell:
            return cell(target.index);
        case DwellTarget::Kind::Key:
            return key(target.index);
        case DwellTarget::Kind::Title:
            return title();
        case DwellTarget::Kind::Send:
            return *control(ControlId::TabOrSend);
        case DwellTarget::Kind::EditKey:
            for (auto [id, key] : kEditKeyControls)
                if (int(key) == target.index) return *control(id);
            return *control(ControlId::TabOrSend);
        case DwellTarget::Kind::LevelToggle:
            return *control(ControlId::LevelToggle);
        case DwellTarget::Kind::SchemeToggle:
            return *control(ControlId::SchemeToggle);
        case DwellTarget::Kind::Minimise:
            return *control(ControlId::Minimise);
        case DwellTarget::Kind::Close:
            return *control(ControlId::Close);
    }
    return title();
}

void KeyboardWindow::showDwell(std::optional<DwellTarget> target, double progress) {
    if (dwelling_) dwelling_->setProgress(std::nullopt);
    dwelling_ = target && target->composition == composition_ ? &controlOf(*target) : nullptr;
    if (dwelling_) dwelling_->setProgress(progress);
}

void KeyboardWindow::showScanHighlight(const std::vector<DwellTarget>& targets) {
    std::vector<ControlButton*> now;
    for (const DwellTarget& t : targets)
        if (t.composition == composition_) now.push_back(&controlOf(t));
    for (ControlButton* c : scanned_)
        if (std::find(now.begin(), now.end(), c) == now.end()) {
            c->setHighlighted(false);
            controlSelected(this, *c, false);
        }
    for (ControlButton* c : now)
        if (!c->highlighted()) {
            c->setHighlighted(true);
            controlSelected(this, *c, true);
        }
    scanned_ = std::move(now);
}

QString KeyboardWindow::hintOf(ControlRef ref) const {
    const ControlButton* c = placedOf(ref).control;
    switch (ref.kind) {
        case ControlRef::Kind::Cell: {
            // What the title shows while the pointer is on the cell.
            if (!model_ || characterCount(c->caption()) != 1) return {};
            return findHint(model_->tables, c->caption()).value_or(QString());
        }
        case ControlRef::Kind::Key:
            return model_ ? model_->boardTables().titles[ref.index] : QString();
        case ControlRef::Kind::Single:
            return c->toolTip().trimmed();
    }
    return {};
}

QPoint KeyboardWindow::cornerOnScreen() {
    const ScreenRect rect = desktop_.windowRect(handle());
    if (rect.right <= rect.left) return mapToGlobal(QPoint());  // the desktop does not say
    return QPoint(rect.left, rect.top);
}

void KeyboardWindow::showRightClickArmed(bool armed) {
    title().setMark(armed ? QStringLiteral("右鍵") : QString());
}

QPoint KeyboardWindow::cornerTwips(PointerGoal goal) const {
    // Controls live in logical pixels; the desktop works in the same units, so the point lands
    // inside the control at any display scale.
    const ControlButton* control =
        goal.place == PointerGoal::Place::Key ? keys_[goal.index] : cells_[goal.index];
    return QPoint(int(std::lrint(control->x() * kTwipsPerPixel / zoom_)),
                  int(std::lrint(control->y() * kTwipsPerPixel / zoom_)));
}

QSystemTrayIcon& KeyboardWindow::tray() {
    // Made when first needed (a minimise): setting up the tray costs the start several ms.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(keyboardIcon(composition_), this);
        tray_->setToolTip(QStringLiteral("Qelvan·高级版ⅲ"));
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) trayClicked();
                });
    }
    return *tray_;
}

void KeyboardWindow::minimise(bool trayAvailable) {
    if (trayAvailable) {
        tray().setVisible(true);
        hide();
        return;
    }
    // The keyboard has no taskbar button: it gets one while minimised.
    setInTaskbar(true);
    showMinimized();
}

void KeyboardWindow::trayClicked() {
    setVisible(!isVisible());
}

void KeyboardWindow::setInTaskbar(bool inTaskbar) {
    minimisedToTaskbar_ = inTaskbar;
    desktop_.setInTaskbar(handle(), inTaskbar);
}

void KeyboardWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !minimisedToTaskbar_) return;
    if (!(windowState() & Qt::WindowMinimized)) {
        // Brought back from the taskbar: out of it again, and on top.
        setInTaskbar(false);
        desktop_.setTopmost(handle(), true);
    }
}

WindowHandle KeyboardWindow::handle() {
    return static_cast<WindowHandle>(winId());
}

void KeyboardWindow::setPointer(PointerShape shape) {
    if (shape == pointer_) return;
    pointer_ = shape;
    updateCursor();
}

// A control's own pointer shape where it has one, else the window's.
void KeyboardWindow::updateCursor() {
    PointerShape shape = pointer_;
    if (hovered_ && hovered_->control->pointer() != PointerShape::Window)
        shape = hovered_->control->pointer();
    if (cursorShown_ == shape) return;
    cursorShown_ = shape;
    setCursor(cursorOf(shape, composition_, zoom_));
}

int KeyboardWindow::leftTwips() const {
    return x() * kTwipsPerPixel;
}
int KeyboardWindow::topTwips() const {
    return y() * kTwipsPerPixel;
}

void KeyboardWindow::moveToTwips(int left, int top) {
    move(int(std::lrint(left / double(kTwipsPerPixel))),
         int(std::lrint(top / double(kTwipsPerPixel))));
}

// The control a button went down on has the pointer until every button is up again, as a
// widget of its own would have it: its release and movements go to it wherever they are.
void KeyboardWindow::mousePressEvent(QMouseEvent* event) {
    if (systemsRightClick(*event)) return;
    const QPoint local = event->position().toPoint();
    touchDriven_ = byFinger(*event);
    if (touchDriven_ && event->button() == Qt::LeftButton) {
        fingerDown(event);
        if (touched_) return;
        grabbed_ = nullptr;  // the finger drags the window by its background
    } else {
        if (!grabbed_ || event->buttons() == event->button()) grabbed_ = controlAt(local);
        if (*grabbed_) {
            controlPressed(**grabbed_, buttonOf(event->button()));
            return;
        }
    }
    if (event->button() == Qt::LeftButton) {
        // The window follows the pointer until the button is released.
        // Where the desktop has the window now: the toolkit's idea of it can lag behind after
        // the window manager has moved or re-shown it.
        const ScreenRect rect = desktop_.windowRect(handle());
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - QPoint(rect.left, rect.top);
        return;
    }
    emit targetWanted();
}

void KeyboardWindow::setHovered(const Placed* over) {
    if (over == hovered_) return;
    if (hovered_) hovered_->control->setUnderMouse(false);
    hovered_ = over;
    if (hovered_) hovered_->control->setUnderMouse(true);
    updateCursor();
}

void KeyboardWindow::mouseMoveEvent(QMouseEvent* event) {
    if (byFinger(*event)) return fingerMoved(event);
    touchDriven_ = false;
    const QPoint local = event->position().toPoint();
    const bool held = grabbed_ && event->buttons() != Qt::NoButton;
    const Placed* over = held ? *grabbed_ : controlAt(local);
    if (!held) setHovered(over);
    if (over) {
        controlMoved(*over, event->globalPosition().toPoint());
        return;
    }
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    emit backgroundHovered();
    emit pointerAt(std::nullopt, event->globalPosition().toPoint());
    setPointer(PointerShape::SizeAll);
}

void KeyboardWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (systemsRightClick(*event)) return;
    if (touched_ && byFinger(*event) && event->button() == Qt::LeftButton) return fingerUp(event);
    const QPoint local = event->position().toPoint();
    const Placed* on = grabbed_ ? *grabbed_ : controlAt(local);
    if (event->buttons() == Qt::NoButton) grabbed_.reset();
    if (on) {
        controlReleased(*on, buttonOf(event->button()), on->control->geometry().contains(local));
        // Movements with the button down went to the pressed control: the one the pointer has
        // reached meanwhile is hovered now, as the release reports the pointer on it.
        const Placed* over = controlAt(local);
        if (event->buttons() == Qt::NoButton && over && over != hovered_ && isVisible()) {
            setHovered(over);
            controlMoved(*over, event->globalPosition().toPoint());
        }
        return;
    }
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    emit targetWanted();
    emit dragged();
}

// A finger has no hover: the control it lands on is pointed at then, and the press it makes is
// decided when it lifts (a tap) or after it has been held still (a long press). Dwell clicking
// never sees it.
void KeyboardWindow::fingerDown(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    touch_.cancel();
    touched_ = controlAt(local);
    if (!touched_) return;
    controlHovered(*touched_);
    touch_.down(local);
}

void KeyboardWindow::fingerMoved(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    if (touched_) {
        touch_.moved(local, touched_->control->geometry().contains(local));
    } else if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
    } else if (event->buttons() == Qt::NoButton) {
        // A pen held above the screen points as the mouse does.
        if (const Placed* over = controlAt(local)) controlHovered(*over);
    }
}

void KeyboardWindow::fingerUp(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    const Placed* on = touched_;
    const TouchPress::Lift lift = touch_.up(on->control->geometry().contains(local));
    touched_ = nullptr;
    switch (lift) {
        case TouchPress::Lift::Nothing:
            return;
        case TouchPress::Lift::Tap:
            controlPressed(*on, TouchPress::kTap);
            controlReleased(*on, TouchPress::kTap, true);
            return;
        case TouchPress::Lift::LongPressEnd:
            controlReleased(*on, TouchPress::kLongPress, on->control->geometry().contains(local));
            return;
    }
}

// The toolkit drops a movement to the point it saw last, which is where the pointer comes back
// to a window after leaving it there; entering is a movement over the control all the same.
void KeyboardWindow::enterEvent(QEnterEvent* event) {
    // The event's own local point is the global one less where the toolkit thinks the window
    // is, which lags behind just after a switch shows the window (it may still say 0, 0).
    const QPoint local = event->globalPosition().toPoint() - cornerOnScreen();
    const Placed* over = controlAt(local);
    if (hovered_) hovered_->control->setUnderMouse(false);
    hovered_ = over;
    if (hovered_) hovered_->control->setUnderMouse(true);
    updateCursor();
    if (over && !byFingerDevice(*event)) controlMoved(*over, event->globalPosition().toPoint());
}

void KeyboardWindow::leaveEvent(QEvent*) {
    if (hovered_) hovered_->control->setUnderMouse(false);
    hovered_ = nullptr;
}

bool KeyboardWindow::event(QEvent* event) {
    if (event->type() == QEvent::Show) windowShown(this);
    if (event->type() == QEvent::Hide) {
        // A finger on a window that went (minimised, switched away) clicks nothing later.
        touch_.cancel();
        touched_ = nullptr;
    }
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Placed* over = controlAt(help->pos());
    if (over && !over->control->toolTip().isEmpty()) {
        QToolTip::showText(help->globalPos(), over->control->toolTip(), this,
                           over->control->geometry());
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void KeyboardWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Only the controls in the region to draw: a hover changes the grid and two keys, whose
    // bounding rectangle would take in most of the key panel.
    const QRegion& dirty = event->region();
    // The background only where it is drawn: the painter clips to the region anyway.
    const QRect part = dirty.boundingRect() & QRect(QPoint(0, 0), background_.size());
    p.drawImage(part.topLeft(), background_.part(part));
    for (const Placed& placed : placed_)
        if (dirty.intersects(placed.control->geometry())) placed.control->paint(p);
    if (!drawn_) {
        drawn_ = true;
        emit drawn();
    }
}

}  // namespace qelvan
