#pragma once

// A keyboard on the fake desktop, with its table files in a temporary folder.

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>

#include "app/keyboard_app.h"
#include "platform/fake/fake_desktop.h"

QT_BEGIN_NAMESPACE
// Readable QStrings in GoogleTest messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qelvan::testing {

// Writes table files as UTF-8 with a byte order mark (the readers' other encoding) unless
// raw bytes are given.
inline void writeTable(const QString& dir, const QString& name, const QStringList& lines) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write("\xEF\xBB\xBF");
    f.write(lines.join("\r\n").toUtf8());
}

inline void writeBytes(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A board file of 121 lines with a four-character prefix; lines not given are "nnn:" only.
inline QStringList boardLines(const QMap<int, QString>& contents) {
    QStringList lines;
    for (int k = 0; k < 121; ++k)
        lines << QString("%1:").arg(k, 3, 10, QChar('0')) + contents.value(k);
    return lines;
}

// Mouse events delivered to a window, as the window system would: at a control's middle
// unless a point inside it is given. A keyboard window itself is hit on its background, in the
// margin left of every control.
inline void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button,
                      std::optional<QPointF> at = std::nullopt) {
    QPointF middle(w->width() / 2.0, w->height() / 2.0);
    if (qobject_cast<KeyboardWindow*>(w)) middle = QPointF(3, w->height() / 2.0);
    const QPointF local = at.value_or(middle);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
inline void sendMouse(ControlButton* c, QEvent::Type type, Qt::MouseButton button,
                      std::optional<QPointF> at = std::nullopt) {
    const QPointF inside = at.value_or(QPointF(c->width() / 2.0, c->height() / 2.0));
    sendMouse(c->surface(), type, button, QPointF(c->pos()) + inside);
}
template <typename Control>
void hover(Control& w) {
    sendMouse(&w, QEvent::MouseMove, Qt::NoButton);
}
template <typename Control>
void hover(Control* w) {
    hover(*w);
}
// A movement to a point inside the control, from its top left corner.
template <typename Control>
void hoverAt(Control& w, QPointF at) {
    sendMouse(&w, QEvent::MouseMove, Qt::NoButton, at);
}
template <typename Control>
void press(Control& w, Qt::MouseButton b = Qt::LeftButton) {
    sendMouse(&w, QEvent::MouseButtonPress, b);
}
template <typename Control>
void release(Control& w, Qt::MouseButton b = Qt::LeftButton) {
    sendMouse(&w, QEvent::MouseButtonRelease, b);
}
template <typename Control>
void click(Control& w, Qt::MouseButton b = Qt::LeftButton) {
    press(w, b);
    release(w, b);
}
template <typename Control>
void click(Control* w, Qt::MouseButton b = Qt::LeftButton) {
    click(*w, b);
}

class TestKeyboard {
  public:
    FakeDesktop* desktop;
    FakeKeystrokeSender* sender;
    QTemporaryDir dir;
    std::unique_ptr<KeyboardApp> app;
    std::optional<TableFileError> error;
    Settings settings;                     // what the keyboard starts with
    SettingsFile* settingsFile = nullptr;  // where it keeps what the user changes

    TestKeyboard() {
        auto d = std::make_unique<FakeDesktop>();
        auto s = std::make_unique<FakeKeystrokeSender>();
        desktop = d.get();
        sender = s.get();
        desktop_ = std::move(d);
        sender_ = std::move(s);
    }

    void write(const QString& name, const QStringList& lines) {
        writeTable(dir.path(), name, lines);
    }

    std::function<void(KeyboardApp&)> beforeStart;  // e.g. the speech to speak through

    // Starts the direct window on the tables written so far.
    bool start() {
        app = std::make_unique<KeyboardApp>(
            std::move(desktop_), std::move(sender_), QDir(dir.path()),
            [this](const TableFileError& e) { error = e; }, settings, settingsFile, settings);
        if (beforeStart) beforeStart(*app);
        return app->start();
    }

    KeyboardWindow& direct() { return app->directWindow(); }
    KeyboardWindow& board() { return app->compositionBoard(); }
    KeyboardSide& side(KeyboardWindow& w) {
        return w.isComposition() ? app->board() : app->direct();
    }
    // The model once the window's start-up is over, the lists read after the first drawing too.
    const KeyboardModel& model(KeyboardWindow& w) {
        app->readPhrases(side(w));
        return side(w).model;
    }
    void setTarget(KeyboardWindow& w, WindowHandle target) { side(w).target.setWindow(target); }
    WindowHandle target(KeyboardWindow& w) { return side(w).target.window(); }

    QStringList captions(KeyboardWindow& w) {
        QStringList out;
        for (int i = 0; i < 42; ++i) out << w.cell(i).caption();
        return out;
    }
    QList<double> fonts(KeyboardWindow& w) {
        QList<double> out;
        for (int i = 0; i < 42; ++i) out << w.cell(i).fontSize();
        return out;
    }

  private:
    std::unique_ptr<FakeDesktop> desktop_;
    std::unique_ptr<FakeKeystrokeSender> sender_;
};

}  // namespace qelvan::testing
