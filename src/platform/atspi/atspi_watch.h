#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qelvan {

// Tells once when a screen reader turns accessibility on for the session after the program
// started and the toolkit did not follow: Qt before 6.9 reads the session's org.a11y.Status
// once, at start, so a keyboard started before the screen reader stays invisible to it. Until
// then it costs a match rule on the session bus: the accessibility bus is never started for it.
class AtspiWatch : public QObject {
    Q_OBJECT
  public:
    explicit AtspiWatch(std::function<void()> unreached, QObject* parent = nullptr);

  private slots:
    void statusChanged(const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated);

  private:
    std::function<void()> unreached_;
    bool pending_ = false;
};

}  // namespace qelvan
