// The floor for the launch figures: a Qt program that shows one window of the keyboard's kind
// and size with two Chinese characters in it, and does nothing else. The kind as the keyboard's
// direct window: frameless, above the others, a tool window that takes no focus, shown without
// activating it (the window manager treats such a window otherwise than an ordinary one).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("中文"));
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                         Qt::WindowDoesNotAcceptFocus);
    label.setAttribute(Qt::WA_ShowWithoutActivating);
    label.resize(575, 213);
    label.show();
    return app.exec();
}
