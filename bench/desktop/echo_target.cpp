// qelvan_echo_target: a window with one line edit that prints its whole text, and a newline,
// on standard output every time the text changes. A target to type into for the benchmarks.

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("qelvan-echo-target"));
    edit.resize(400, 40);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        std::fputs(text.toUtf8().append('\n').constData(), stdout);
        std::fflush(stdout);
    });
    edit.show();
    return app.exec();
}
