#include "windows/notice_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace qelvan {

QRect noticePlace(QSize size, const QRect& screen, const QRect& avoid) {
    const int x = screen.left() + std::max(0, (screen.width() - size.width()) / 2);
    const QRect top(QPoint(x, screen.top()), size);
    const QRect bottom(QPoint(x, screen.bottom() + 1 - size.height()), size);
    if (!top.intersects(avoid)) return top;
    if (!bottom.intersects(avoid)) return bottom;
    // The keyboard fills the screen's height: the edge that covers less of it.
    return (top & avoid).height() <= (bottom & avoid).height() ? top : bottom;
}

NoticeWindow::NoticeWindow(Desktop& desktop) : QWidget(nullptr), text_(new QLabel(this)) {
    // A plain window, not a tool one: KWin hides the tool windows of an application that is not
    // active, and the keyboard never is.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Qelvan"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setMargin(8);
    auto* closing = new QLabel(QStringLiteral("（點一下即關閉 / Click to close）"), this);
    closing->setAlignment(Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(closing);
    // Kept out of the task bar and the pager, as the keyboard's windows are.
    desktop.prepareKeyboardWindow(static_cast<WindowHandle>(winId()), false);
}

void NoticeWindow::tell(const QString& notice, const QRect& avoid) {
    const bool shown = isVisible() && !text_->text().isEmpty();
    text_->setText(shown ? text_->text() + QStringLiteral("\n\n") + notice : notice);
    QScreen* screen = QGuiApplication::screenAt(avoid.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setFixedWidth(std::min(560, area.width()));
    adjustSize();
    const QRect frame = frameGeometry();
    // Placed by its frame, which the window manager adds around it.
    const QSize decorations = frame.size() - geometry().size();
    const QRect place = noticePlace(size() + decorations, area, avoid);
    move(place.topLeft());
    show();
}

void NoticeWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hide();
    text_->clear();
}

}  // namespace qelvan
