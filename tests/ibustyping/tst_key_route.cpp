// The IBus desktop's sender with a compositor route for keys: named keys go to the compositor,
// text to IBus, in the order sent, whatever each route takes to hand things over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/compositor/compositor_input.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

using namespace qelvan;
using namespace std::chrono_literals;

namespace {

// What reached which route, in order, with when.
struct Arrival {
    QString what;
    qint64 atMs;
};

// An IBus route that is busy for a while after each hand-over, as IBus is.
class SlowRoute : public ibus::IbusRoute {
  public:
    explicit SlowRoute(std::vector<Arrival>& log, QElapsedTimer& clock, qint64 busyMs)
        : log_(log), clock_(clock), busyMs_(busyMs) {}
    void commitText(const QString& text) override {
        log_.push_back({QStringLiteral("ibus ") + text, clock_.elapsed()});
        busyUntil_ = clock_.elapsed() + busyMs_;
    }
    void forwardKeys(const std::vector<KeyAction>& keys) override {
        log_.push_back({QStringLiteral("ibus ") + describeKeyActions(keys), clock_.elapsed()});
        busyUntil_ = clock_.elapsed() + busyMs_;
    }
    bool idle() const override { return clock_.elapsed() >= busyUntil_; }
    bool waitUntilIdle(std::chrono::milliseconds) override { return idle(); }
    QString lastTarget() const override { return {}; }

  private:
    std::vector<Arrival>& log_;
    QElapsedTimer& clock_;
    qint64 busyMs_;
    qint64 busyUntil_ = 0;
};

// What the compositor's route takes: keys (and the pointer), nothing (it has gone), or only the
// pointer.
enum class Takes { Keys, Nothing, PointerOnly };

class RecordingInput : public compositor::CompositorInput {
  public:
    RecordingInput(std::vector<Arrival>& log, QElapsedTimer& clock, Takes takes)
        : log_(log), clock_(clock), takes_(takes) {}
    void pressKey(NamedKey key, unsigned modifiers) override {
        log_.push_back(
            {QStringLiteral("compositor ") + describeKeyActions({KeyAction::ofKey(key, modifiers)}),
             clock_.elapsed()});
    }
    void movePointer(int, int, int, int) override {}
    bool usable() const override { return takes_ != Takes::Nothing; }
    bool takesKeys() const override { return takes_ == Takes::Keys; }

  private:
    std::vector<Arrival>& log_;
    QElapsedTimer& clock_;
    Takes takes_;
};

}  // namespace

TEST(KeyRoute, KeysGoToTheCompositorTextToIbusInTheirOrder) {
    qunsetenv("DISPLAY");  // no X11 application in front: the native one takes everything
    struct Case {
        const char* sequence;
        Takes takes;
        std::vector<QString> want;
    };
    const Case cases[] = {
        {"{BS}", Takes::Keys, {"compositor <Backspace>"}},
        {"+{LEFT}{ENTER}", Takes::Keys, {"compositor <S-Left>", "compositor <Enter>"}},
        {"ab{LEFT}c", Takes::Keys, {"ibus ab", "compositor <Left>", "ibus c"}},
        {"中{BS}{BS}文",
         Takes::Keys,
         {"ibus 中", "compositor <Backspace>", "compositor <Backspace>", "ibus 文"}},
        // A shortcut of characters stays with IBus, in its place.
        {"{DEL}^a", Takes::Keys, {"compositor <Delete>", "ibus <C-a>"}},
        // A compositor that has gone: everything through IBus, as without one.
        {"ab{LEFT}c", Takes::Nothing, {"ibus ab", "ibus <Left>", "ibus c"}},
        // A compositor whose keys the input method would misread (Plasma 5): keys through
        // IBus too, the pointer the compositor's way.
        {"ab{LEFT}c", Takes::PointerOnly, {"ibus ab", "ibus <Left>", "ibus c"}},
    };
    constexpr qint64 kBusyMs = 80;
    for (const Case& c : cases) {
        std::vector<Arrival> log;
        QElapsedTimer clock;
        clock.start();
        auto route = std::make_shared<SlowRoute>(log, clock, kBusyMs);
        auto input = std::make_shared<RecordingInput>(log, clock, c.takes);
        auto sender = ibus::createIbusKeystrokeSender(route, createX11KeystrokeSender(), input);
        ASSERT_TRUE(sender->send(QString::fromUtf8(c.sequence)));
        while (log.size() < c.want.size() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        std::vector<std::string> got, want;
        for (const Arrival& a : log) got.push_back(a.what.toStdString());
        for (const QString& w : c.want) want.push_back(w.toStdString());
        EXPECT_EQ(got, want) << c.sequence;
        for (std::size_t i = 1; i < log.size(); ++i) {
            const bool keyAfterText = log[i].what.startsWith(QLatin1String("compositor")) &&
                                      log[i - 1].what.startsWith(QLatin1String("ibus"));
            const bool textAfterKey = log[i].what.startsWith(QLatin1String("ibus")) &&
                                      log[i - 1].what.startsWith(QLatin1String("compositor"));
            // A key only once IBus has handed the text before it over; text only a moment
            // after a key (the key's longer way through the input method).
            if (keyAfterText) {
                EXPECT_GE(log[i].atMs - log[i - 1].atMs, kBusyMs) << c.sequence << " at " << i;
            }
            if (textAfterKey) {
                EXPECT_GE(log[i].atMs - log[i - 1].atMs, 60) << c.sequence << " at " << i;
            }
        }
    }
}
