#include "windows/keyboard_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "windows/artwork.h"
#include "windows/text_box_sender.h"

namespace qelvan {
namespace {

constexpr int kCellWidth = 495, kCellHeight = 375, kKeyWidth = 495, kKeyHeight = 255;
constexpr double kCellFont = kStartFont, kKeyFont = 9, kTextBoxFont = 10.5;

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

KeyboardWindow::KeyboardWindow(Desktop& desktop, bool composition, double zoom)
    : QWidget(nullptr),
      desktop_(desktop),
      composition_(composition),
      layout_(composition ? compositionBoardLayout() : directWindowLayout()),
      zoom_(zoom) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool;
    // The direct window must never take the focus from the application it types into; the
    // composition board needs it for its text box.
    if (!composition) flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Qelvan"));
    setWindowIcon(keyboardIcon(composition));
    setMouseTracking(true);

    buildControls();
    layOut();
    connectControls();
    desktop_.prepareKeyboardWindow(handle(), composition);
}

KeyboardWindow::~KeyboardWindow() = default;

QRect KeyboardWindow::toPixels(int left, int top, int width, int height) const {
    const double perTwip = zoom_ / kTwipsPerPixel;
    return QRect(int(std::lrint(left * perTwip)), int(std::lrint(top * perTwip)),
                 int(std::lrint(width * perTwip)), int(std::lrint(height * perTwip)));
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
    background_ = backgroundTexture(int(std::ceil(layout_.backgroundWidth * zoom_)),
                                    int(std::ceil(layout_.backgroundHeight * zoom_)));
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
    if (textBox_) {
        textBox_->setGeometry(toPixels(120, 120, 8415, 1095));
        textBox_->setFont(keyboardFont(QStringLiteral("宋体"), kTextBoxFont * zoom_));
    }
    update();
}

ControlButton* KeyboardWindow::makeButton(const ControlSpec& entry) {
    auto* button = new ControlButton(this, entry.face);
    button->setCaption(entry.caption);
    if (!entry.tooltip.isEmpty()) button->setToolTip(entry.tooltip);
    if (entry.pointer != PointerShape::Window)
        button->setCursor(cursorOf(entry.pointer, composition_));
    return button;
}

void KeyboardWindow::buildControls() {
    for (const ControlSpec& entry : layout_.controls) controls_[entry.id] = makeButton(entry);
    title().setBackColour(0xFFFFFF);

    const QFont cellFont = keyboardFont(QStringLiteral("宋体"), kCellFont);
    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new ControlButton(this);
        cell->setFont(cellFont);
        cells_[i] = cell;
    }
    for (int k = 0; k < kKeyCount; ++k) keys_[k] = new ControlButton(this);
    if (layout_.hasTextBox) {
        textBox_ = new QPlainTextEdit(this);
        textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        textBox_->viewport()->setCursor(Qt::IBeamCursor);
        textBoxSender_ = std::make_unique<TextBoxSender>(textBox_);
    }
}

void KeyboardWindow::connectControls() {
    for (int i = 0; i < kCellCount; ++i) {
        connect(cells_[i], &ControlButton::mouseMoved, this, [this, i](QPoint at) {
            setPointer(PointerShape::Arrow);
            emit cellHovered(i);
            emit pointerAt(DwellTarget{DwellTarget::Kind::Cell, i, composition_}, at);
        });
        connect(cells_[i], &ControlButton::mouseDown, this,
                [this, i](Button b) { emit cellPressed(i, b); });
    }
    for (int k = 0; k < kKeyCount; ++k) {
        connect(keys_[k], &ControlButton::mouseMoved, this, [this, k](QPoint at) {
            setPointer(PointerShape::Arrow);
            emit keyHovered(k);
            emit pointerAt(DwellTarget{DwellTarget::Kind::Key, k, composition_}, at);
        });
        connect(keys_[k], &ControlButton::mouseDown, this,
                [this, k](Button b) { emit keyPressed(k, b); });
        connect(keys_[k], &ControlButton::mouseUp, this,
                [this, k](Button b) { emit keyReleased(k, b); });
    }
    connect(&title(), &ControlButton::mouseMoved, this, [this](QPoint at) {
        emit titleHovered();
        emit pointerAt(DwellTarget{DwellTarget::Kind::Title, 0, composition_}, at);
    });
    for (auto [id, key] : kEditKeyControls) {
        ControlButton* c = control(id);
        connect(c, &ControlButton::mouseDown, this,
                [this, key = key](Button b) { emit editKeyDown(key, b); });
        connect(c, &ControlButton::mouseUp, this,
                [this, key = key](Button b) { emit editKeyUp(key, b); });
        connect(c, &ControlButton::clicked, this, [this, key = key] { emit editKeyClicked(key); });
        connect(c, &ControlButton::mouseMoved, this, [this, key = key](QPoint at) {
            emit pointerAt(DwellTarget{DwellTarget::Kind::EditKey, int(key), composition_}, at);
        });
    }
    ControlButton* tabOrSend = control(ControlId::TabOrSend);
    connect(tabOrSend, &ControlButton::mouseMoved, this, [this](QPoint at) {
        const DwellTarget target =
            composition_ ? DwellTarget{DwellTarget::Kind::Send, 0, true}
                         : DwellTarget{DwellTarget::Kind::EditKey, int(EditKey::Tab), false};
        emit pointerAt(target, at);
    });
    // The other controls click only with a button.
    for (ControlId id :
         {ControlId::LevelToggle, ControlId::SchemeToggle, ControlId::Minimise, ControlId::Close})
        connect(control(id), &ControlButton::mouseMoved, this,
                [this](QPoint at) { emit pointerAt(std::nullopt, at); });
    if (composition_)
        connect(tabOrSend, &ControlButton::mouseDown, this, &KeyboardWindow::sendPressed);
    else
        connect(tabOrSend, &ControlButton::clicked, this,
                [this] { emit editKeyClicked(EditKey::Tab); });
    // After a toggle, away from the text box, so real keys don't land in it by surprise.
    connect(control(ControlId::LevelToggle), &ControlButton::clicked, this, [this] {
        emit levelToggled();
        control(ControlId::Space)->setFocus();
    });
    connect(control(ControlId::SchemeToggle), &ControlButton::clicked, this, [this] {
        emit schemeToggled();
        control(ControlId::Space)->setFocus();
    });
    connect(control(ControlId::Minimise), &ControlButton::clicked, this,
            &KeyboardWindow::minimiseClicked);
    connect(control(ControlId::Close), &ControlButton::clicked, this,
            &KeyboardWindow::closeClicked);
    connect(control(ControlId::Close), &ControlButton::mouseMoved, this,
            [this] { setPointer(PointerShape::Arrow); });
}

void KeyboardWindow::showModel(const KeyboardModel& model) {
    for (int i = 0; i < kCellCount; ++i) {
        const GridCell& c = model.cell(i);
        cells_[i]->setCaption(c.text);
        cells_[i]->setFontSize(c.points * zoom_);
        cells_[i]->setBackColour(model.cellColour(i));
    }
    // Key colours change with the board (every key) or the highlight (two keys): a hover
    // repaints only what changed.
    const std::pair<Level, Scheme> board{model.level(), model.scheme()};
    if (!drawnBoard_ || *drawnBoard_ != board) {
        for (int k = 0; k < kKeyCount; ++k) keys_[k]->setBackColour(model.keyColour(k));
        drawnBoard_ = board;
    } else if (drawnHighlight_ != model.highlightedKey()) {
        for (const std::optional<int>& k : {drawnHighlight_, model.highlightedKey()})
            if (k) keys_[*k]->setBackColour(model.keyColour(*k));
    }
    drawnHighlight_ = model.highlightedKey();
    title().setCaption(model.title());
    control(ControlId::LevelToggle)
        ->setCaption(model.level() == Level::Two ? QStringLiteral("Ⅱ") : QStringLiteral("Ⅰ"));
    // The button names the scheme the next click switches to.
    const bool zhuyin = model.phoneticInZhuyin();
    control(ControlId::SchemeToggle)
        ->setCaption(model.scheme() == Scheme::Pinyin ? QStringLiteral("部")
                     : zhuyin                         ? QStringLiteral("注")
                                                      : QStringLiteral("拼"));
}

void KeyboardWindow::showKeyCaptions(const KeyboardModel& model) {
    for (int k = 0; k < kKeyCount; ++k) keys_[k]->setCaption(model.keyCaption(k));
    if (model.phoneticInZhuyin())
        control(ControlId::SchemeToggle)->setToolTip(QStringLiteral("注音、部首字盤轉換"));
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

namespace {

// One frame around all the highlighted controls (they stand together: a row, a column, a
// block), black outside and yellow inside, so that it shows beside every band colour.
class ScanFrame : public QWidget {
  public:
    explicit ScanFrame(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void showAround(const QRect& area, int thickness) {
        thickness_ = thickness;
        setGeometry(area.adjusted(-thickness, -thickness, thickness, thickness));
        raise();
        show();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int half = std::max(1, thickness_ / 2);
        const QRect r = rect();
        p.fillRect(r.left(), r.top(), r.width(), half, Qt::black);
        p.fillRect(r.left(), r.bottom() - half + 1, r.width(), half, Qt::black);
        p.fillRect(r.left(), r.top(), half, r.height(), Qt::black);
        p.fillRect(r.right() - half + 1, r.top(), half, r.height(), Qt::black);
        const QRect inner = r.adjusted(half, half, -half, -half);
        const int rest = std::max(1, thickness_ - half);
        const QColor yellow(255, 230, 0);
        p.fillRect(inner.left(), inner.top(), inner.width(), rest, yellow);
        p.fillRect(inner.left(), inner.bottom() - rest + 1, inner.width(), rest, yellow);
        p.fillRect(inner.left(), inner.top(), rest, inner.height(), yellow);
        p.fillRect(inner.right() - rest + 1, inner.top(), rest, inner.height(), yellow);
    }

  private:
    int thickness_ = 4;
};

}  // namespace

void KeyboardWindow::showScanHighlight(const std::vector<DwellTarget>& targets) {
    QRect area;
    for (const DwellTarget& t : targets)
        if (t.composition == composition_) area |= controlOf(t).geometry();
    if (area.isEmpty()) {
        if (scanFrame_) scanFrame_->hide();
        return;
    }
    if (!scanFrame_) scanFrame_ = new ScanFrame(this);
    static_cast<ScanFrame*>(scanFrame_)->showAround(area, std::max(4, int(std::lrint(6 * zoom_))));
}

void KeyboardWindow::showDwell(std::optional<DwellTarget> target, double progress) {
    if (dwelling_) dwelling_->setProgress(std::nullopt);
    dwelling_ = target && target->composition == composition_ ? &controlOf(*target) : nullptr;
    if (dwelling_) dwelling_->setProgress(progress);
}

void KeyboardWindow::showRightClickArmed(bool armed) {
    title().setMark(armed ? QStringLiteral("右鍵") : QString());
}

QPoint KeyboardWindow::cornerTwips(PointerGoal goal) const {
    // Controls live in logical pixels; the desktop works in the same units, so the point lands
    // inside the control at any display scale.
    const QWidget* control =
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
        const ScreenRect rect = desktop_.windowRect(handle());
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - QPoint(rect.left, rect.top);
        return;
    }
    emit targetWanted();
}

void KeyboardWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    emit backgroundHovered();
    emit pointerAt(std::nullopt, event->globalPosition().toPoint());
    setPointer(PointerShape::SizeAll);
}

void KeyboardWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    emit targetWanted();
    emit dragged();
}

void KeyboardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

}  // namespace qelvan
