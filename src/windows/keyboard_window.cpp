#include "windows/keyboard_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "input/board_toggles.h"
#include "input/character_grid.h"
#include "input/grid_hover.h"
#include "input/key_panel.h"
#include "output/edit_keys.h"
#include "output/target_tracking.h"
#include "windows/artwork.h"
#include "windows/composition_send.h"
#include "windows/frame.h"
#include "windows/text_box_sender.h"

namespace qelvan {
namespace {

QRect twipsToPixels(int left, int top, int width, int height) {
    return QRect(int(std::lrint(left / double(kTwipsPerPixel))),
                 int(std::lrint(top / double(kTwipsPerPixel))),
                 int(std::lrint(width / double(kTwipsPerPixel))),
                 int(std::lrint(height / double(kTwipsPerPixel))));
}

QCursor cursorOf(PointerShape shape, bool composition) {
    switch (shape) {
        case PointerShape::SizeAll:
            return Qt::SizeAllCursor;
        case PointerShape::IBeam:
            return Qt::IBeamCursor;
        case PointerShape::WindowIcon:
            return QCursor(keyboardIcon(composition).pixmap(32, 32), 0, 0);
        case PointerShape::Send:
            return sendCursor();
        case PointerShape::Arrow:
        case PointerShape::Window:
            return Qt::ArrowCursor;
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

KeyboardWindow::KeyboardWindow(KeyboardPair& pair, bool composition)
    : QWidget(nullptr),
      pair_(pair),
      composition_(composition),
      layout_(composition ? compositionBoardLayout() : directWindowLayout()) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool;
    // The direct window must never take the focus from the application it types into; the
    // composition board needs it for its text box.
    if (!composition) flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Qelvan"));
    setWindowIcon(keyboardIcon(composition));
    setFixedSize(twipsToPixels(0, 0, layout_.width, layout_.height).size());
    setMouseTracking(true);
    background_ = backgroundTexture(layout_.backgroundWidth, layout_.backgroundHeight);

    buildControls();
    timer1_.setInterval(150);
    connectHandlers();
    timer1_.start();
    desktop().prepareKeyboardWindow(handle(), composition);
}

KeyboardWindow::~KeyboardWindow() = default;

ControlButton* KeyboardWindow::makeButton(const ControlSpec& entry) {
    auto* button = new ControlButton(this, entry.face);
    button->setGeometry(twipsToPixels(entry.left, entry.top, entry.width, entry.height));
    button->setFont(
        keyboardFont(entry.id == ControlId::Title ? QStringLiteral("宋体") : layout_.fontFamily,
                     entry.fontPoints, entry.bold));
    button->setCaption(entry.caption);
    if (entry.picture != Picture::None) button->setPicture(pictureOf(entry.picture));
    if (!entry.tooltip.isEmpty()) button->setToolTip(entry.tooltip.trimmed());
    if (entry.pointer != PointerShape::Window)
        button->setCursor(cursorOf(entry.pointer, composition_));
    return button;
}

void KeyboardWindow::buildControls() {
    for (const ControlSpec& entry : layout_.controls) controls_[entry.id] = makeButton(entry);
    title().setBackColour(0xFFFFFF);

    const QFont cellFont = keyboardFont(QStringLiteral("宋体"), 14.25);
    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new ControlButton(this);
        cell->setGeometry(twipsToPixels(layout_.cellLeft(i), layout_.cellTop(i), 495, 375));
        cell->setFont(cellFont);
        if (i >= 24) cell->setCaption(QString::fromUtf8(kStartNotice[i - 24]));
        cells_[i] = cell;
    }
    const QFont keyFont = keyboardFont(QStringLiteral("宋体"), 9);
    for (int k = 0; k < kKeyCount; ++k) {
        auto* key = new ControlButton(this);
        key->setGeometry(
            twipsToPixels(layout_.keyLeft(kFirstKey + k), layout_.keyTop(kFirstKey + k), 495, 255));
        key->setFont(keyFont);
        keys_[k] = key;
    }
    if (layout_.hasTextBox) {
        textBox_ = new QPlainTextEdit(this);
        textBox_->setGeometry(twipsToPixels(120, 120, 8415, 1095));
        textBox_->setFont(keyboardFont(QStringLiteral("宋体"), 10.5));
        textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        textBox_->viewport()->setCursor(Qt::IBeamCursor);
        textBoxSender_ = std::make_unique<TextBoxSender>(textBox_);
    }
}

void KeyboardWindow::connectHandlers() {
    for (int i = 0; i < kCellCount; ++i) {
        connect(cells_[i], &ControlButton::mouseMoved, this, [this, i] { cellHover(*this, i); });
        connect(cells_[i], &ControlButton::mouseDown, this,
                [this, i](int b) { cellMouseDown(*this, i, b); });
    }
    for (int k = 0; k < kKeyCount; ++k) {
        const int number = kFirstKey + k;
        connect(keys_[k], &ControlButton::mouseMoved, this,
                [this, number] { keyHover(*this, number); });
        connect(keys_[k], &ControlButton::mouseDown, this,
                [this, number](int b) { keyPress(*this, number, b); });
        connect(keys_[k], &ControlButton::mouseUp, this,
                [this, number](int b) { keyRelease(*this, number, b); });
    }
    connect(&title(), &ControlButton::mouseMoved, this, [this] { applyCaptureRule(*this); });
    for (auto [id, key] : kEditKeyControls) {
        ControlButton* c = control(id);
        connect(c, &ControlButton::mouseDown, this,
                [this, key](int b) { editKeyDown(*this, key, b); });
        connect(c, &ControlButton::mouseUp, this, [this, key](int b) { editKeyUp(*this, key, b); });
        connect(c, &ControlButton::clicked, this, [this, key] { editKeyClick(*this, key); });
    }
    ControlButton* tabOrSend = control(ControlId::TabOrSend);
    if (composition_)
        connect(tabOrSend, &ControlButton::mouseDown, this,
                [this](int b) { sendButtonDown(*this, b); });
    else
        connect(tabOrSend, &ControlButton::clicked, this,
                [this] { editKeyClick(*this, EditKey::Tab); });
    connect(control(ControlId::LevelToggle), &ControlButton::clicked, this,
            [this] { toggleLevel(*this); });
    connect(control(ControlId::SchemeToggle), &ControlButton::clicked, this,
            [this] { toggleScheme(*this); });
    connect(control(ControlId::Minimise), &ControlButton::clicked, this,
            [this] { minimiseToTray(*this); });
    connect(control(ControlId::Close), &ControlButton::clicked, this, [this] { pair_.quit(); });
    connect(control(ControlId::Close), &ControlButton::mouseMoved, this,
            [this] { setPointer(PointerShape::Arrow); });
    connect(&timer1_, &QTimer::timeout, this, [this] { repeatTick(*this); });
}

QSystemTrayIcon& KeyboardWindow::tray() {
    // Made when first needed (a minimise): setting up the tray costs the start several ms.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(keyboardIcon(composition_), this);
        tray_->setToolTip(QStringLiteral("Qelvan·高级版ⅲ"));
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    trayEvent(*this, reason == QSystemTrayIcon::Trigger ? LeftButton : 0);
                });
    }
    return *tray_;
}

WindowHandle KeyboardWindow::handle() {
    return static_cast<WindowHandle>(winId());
}

void KeyboardWindow::focusOutput() {
    if (composition_)
        textBox_->setFocus();
    else
        desktop().activate(state.targetWindow);
}

KeystrokeSender& KeyboardWindow::output() {
    return composition_ ? *textBoxSender_ : pair_.systemSender();
}

void KeyboardWindow::setPointer(PointerShape shape) {
    if (shape == pointer_) return;
    pointer_ = shape;
    setCursor(cursorOf(shape, composition_));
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

void KeyboardWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The window follows the pointer until the button is released.
        // Where the desktop has the window now: the toolkit's idea of it can lag behind after
        // the window manager has moved or re-shown it.
        const ScreenRect rect = desktop().windowRect(handle());
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - QPoint(rect.left, rect.top);
        return;
    }
    desktop().activate(state.targetWindow);
}

void KeyboardWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    applyCaptureRule(*this);
    setPointer(PointerShape::SizeAll);
}

void KeyboardWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    desktop().activate(state.targetWindow);
}

void KeyboardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

}  // namespace qelvan
