#include "platform/termination_request.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <iterator>
#endif

namespace qelvan {

#ifdef Q_OS_UNIX
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the end itself runs on the event loop, woken by this pipe.
int gWakeWrite = -1;
volatile sig_atomic_t gRequested = 0;

void onSignal(int sig) {
    if (gRequested) {
        // Asked again while ending: end now, as the signal would have without this handler.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    gRequested = 1;
    const int savedErrno = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = write(gWakeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

void endOnTerminationRequest(QObject* owner, std::function<void()> requested) {
    if (gWakeWrite >= 0) return;
    int fds[2];
    if (pipe(fds) != 0) {
        qWarning("qelvan: no pipe for ending on SIGTERM; it will end the keyboard at once");
        return;
    }
    for (int fd : fds) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    gWakeWrite = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, owner);
    const int readEnd = fds[0];
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [readEnd, requested = std::move(requested)] {
                         char bytes[8];
                         while (read(readEnd, bytes, sizeof bytes) > 0) {
                         }
                         requested();
                     });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
        struct sigaction previous = {};
        sigaction(sig, nullptr, &previous);
        // A signal the process was started ignoring (nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

#else

void endOnTerminationRequest(QObject*, std::function<void()>) {}

#endif

}  // namespace qelvan
