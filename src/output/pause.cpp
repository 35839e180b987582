#include "output/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace qelvan {

void pause(float seconds) {
    QElapsedTimer clock;  // monotonic: neither wraps at midnight nor follows the wall clock
    clock.start();
    const qint64 durationNs = static_cast<qint64>(std::ceil(double(seconds) * 1e9));
    // A precise timer wakes the wait when no other event arrives before the end.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    while (clock.nsecsElapsed() < durationNs) {
        const qint64 leftMs = (durationNs - clock.nsecsElapsed() + 999'999) / 1'000'000;
        wake.start(int(leftMs));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace qelvan
