#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qelvan {

// The session's screen-reader switch (org.a11y.Status, ScreenReaderEnabled) followed through
// its change signal: the desktop turns it on before it starts the screen reader, and off when
// the reader ends. Costs a match rule on the session bus, shared with the start-again watch.
class ScreenReaderSwitch : public QObject {
    Q_OBJECT
  public:
    explicit ScreenReaderSwitch(std::function<void(bool)> turned, QObject* parent = nullptr);

  private slots:
    void statusChanged(const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated);

  private:
    std::function<void(bool)> turned_;
};

}  // namespace qelvan
