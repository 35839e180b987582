// The floor for the launch figures: a Qt program that shows one window of the keyboard's size
// with two Chinese characters in it, and does nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("中文"));
    label.resize(575, 213);
    label.show();
    return app.exec();
}
