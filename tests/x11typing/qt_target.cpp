// qelvan_qt_target: a Qt window of line edits to type into, for desktop tests.
//
//   qelvan_qt_target [--title TITLE] [--fields N] [--clipboard TEXT] [--echo] [--changes]
//
// Enter in any field prints the fields' texts joined by "|" and a newline on standard output
// and exits 0; Escape exits 1 printing nothing; closing the window prints the texts like Enter.
// With --echo, Enter prints the texts, clears the fields and goes on.
// --clipboard puts TEXT on the clipboard and keeps owning it while the window is open.
// --changes prints each change of the first field's text at once, after the time (ms since
// the epoch) it happened: "1700000000123 text"; and the window's gaining and losing the
// keyboard focus as "1700000000123 [focus in]" and "[focus out]".

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QDateTime>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption title("title", "Window title.", "title", "qelvan-qt-target");
    QCommandLineOption fields("fields", "Number of line edits.", "n", "1");
    QCommandLineOption clipboard("clipboard", "Text to put on the clipboard.", "text");
    QCommandLineOption echo("echo", "Print and clear on Enter, without exiting.");
    QCommandLineOption changes("changes", "Print every change of the first field's text.");
    parser.addOptions({title, fields, clipboard, echo, changes});
    parser.process(app);

    QWidget window;
    window.setWindowTitle(parser.value(title));
    auto* layout = new QVBoxLayout(&window);
    QList<QLineEdit*> edits;
    for (int i = 0; i < std::max(1, parser.value(fields).toInt()); ++i) {
        edits << new QLineEdit(&window);
        layout->addWidget(edits.back());
    }
    window.resize(400, 40 * int(edits.size()));

    auto print = [&] {
        QStringList texts;
        for (QLineEdit* e : edits) texts << e->text();
        std::fputs(texts.join('|').toUtf8().append('\n').constData(), stdout);
        std::fflush(stdout);
    };
    bool done = false;
    auto finish = [&](bool printing) {
        if (done) return;
        done = true;
        if (printing) print();
        app.exit(printing ? 0 : 1);
    };
    const bool echoing = parser.isSet(echo);
    for (QLineEdit* e : edits) {
        QObject::connect(e, &QLineEdit::returnPressed, [&] {
            if (!echoing) return finish(true);
            print();
            for (QLineEdit* field : edits) field->clear();
        });
    }
    if (parser.isSet(changes)) {
        QObject::connect(edits.front(), &QLineEdit::textChanged, [](const QString& text) {
            const QByteArray line = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
                                    text.toUtf8() + '\n';
            std::fputs(line.constData(), stdout);
            std::fflush(stdout);
        });
        QObject::connect(&app, &QGuiApplication::focusWindowChanged, [](QWindow* focus) {
            const QByteArray line = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) +
                                    (focus ? " [focus in]\n" : " [focus out]\n");
            std::fputs(line.constData(), stdout);
            std::fflush(stdout);
        });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, [&] { finish(false); });
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, [&] { finish(true); });

    window.show();
    edits.front()->setFocus();
    if (parser.isSet(clipboard)) QGuiApplication::clipboard()->setText(parser.value(clipboard));
    return app.exec();
}
