// The IBus desktop's sender: named keys go to the compositor, text to IBus, in the order sent,
// whatever each route takes to hand things over; without a compositor route (none, or one
// that stopped taking requests), or where the user's engine would read the compositor's keys
// as other keys, keys are dropped, never handed to IBus, and the user is told once while the
// text still goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/compositor/compositor_route.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/shared/x11_fallback.h"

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
    SlowRoute(std::vector<Arrival>& log, QElapsedTimer& clock, qint64 busyMs, bool misreads)
        : log_(log), clock_(clock), busyMs_(busyMs), misreads_(misreads) {}
    void commitText(const QString& text) override {
        log_.push_back({QStringLiteral("ibus ") + text, clock_.elapsed()});
        busyUntil_ = clock_.elapsed() + busyMs_;
    }
    bool idle() const override { return clock_.elapsed() >= busyUntil_; }
    bool waitUntilIdle(std::chrono::milliseconds) override { return idle(); }
    QString lastTarget() const override { return {}; }
    bool waylandFrontendMisreadsKeys() override { return misreads_; }

  private:
    std::vector<Arrival>& log_;
    QElapsedTimer& clock_;
    qint64 busyMs_;
    qint64 busyUntil_ = 0;
    bool misreads_;
};

// What the compositor's route takes: keys and the pointer, nothing (it has gone); and whether
// it hands keys to the input method's Wayland frontend (KWin) or not (GNOME Shell).
enum class Input { Usable, Gone, None };
enum class Frontend { Shell, Wayland };

class RecordingInput : public compositor::CompositorInput {
  public:
    RecordingInput(std::vector<Arrival>& log, QElapsedTimer& clock, bool usable, Frontend frontend)
        : log_(log), clock_(clock), usable_(usable), frontend_(frontend) {}
    void pressKey(NamedKey key, unsigned modifiers) override {
        log_.push_back(
            {QStringLiteral("compositor ") + describeKeyActions({KeyAction::ofKey(key, modifiers)}),
             clock_.elapsed()});
    }
    void movePointer(int, int, int, int) override {}
    bool usable() const override { return usable_; }
    bool keysThroughWaylandInputMethod() const override { return frontend_ == Frontend::Wayland; }

  private:
    std::vector<Arrival>& log_;
    QElapsedTimer& clock_;
    bool usable_;
    Frontend frontend_;
};

}  // namespace

TEST(KeyRoute, KeysGoToTheCompositorTextToIbusInTheirOrder) {
    qunsetenv("DISPLAY");  // no X11 application in front: the native one takes everything
    struct Case {
        const char* sequence;
        Input input;
        std::vector<QString> want;
        int notices = 0;
        const char* notice = "do not reach native Wayland applications";
        Frontend frontend = Frontend::Shell;
        bool misreads = false;
    };
    const char* misread = "reads every key, the real keyboard's too, as another";
    const Case cases[] = {
        {"{BS}", Input::Usable, {"compositor <Backspace>"}},
        {"+{LEFT}{ENTER}", Input::Usable, {"compositor <S-Left>", "compositor <Enter>"}},
        {"ab{LEFT}c", Input::Usable, {"ibus ab", "compositor <Left>", "ibus c"}},
        {"中{BS}{BS}文",
         Input::Usable,
         {"ibus 中", "compositor <Backspace>", "compositor <Backspace>", "ibus 文"}},
        // A shortcut of characters has no way in; the keys and text around it go on.
        {"{DEL}^ab", Input::Usable, {"compositor <Delete>", "ibus b"}},
        // A compositor that has gone, or none: the text arrives, the keys go nowhere, told once.
        {"ab{LEFT}c{BS}d", Input::Gone, {"ibus ab", "ibus c", "ibus d"}, 1},
        {"{ENTER}中{ENTER}", Input::None, {"ibus 中"}, 1},
        // Keys through the Wayland frontend of an IBus whose engine would misread them: dropped,
        // told once; the same engine's misreading matters not where the shell is the frontend.
        {"ab{BS}c", Input::Usable, {"ibus ab", "ibus c"}, 1, misread, Frontend::Wayland, true},
        {"ab{BS}c",
         Input::Usable,
         {"ibus ab", "compositor <Backspace>", "ibus c"},
         0,
         misread,
         Frontend::Wayland,
         false},
        {"ab{BS}c",
         Input::Usable,
         {"ibus ab", "compositor <Backspace>", "ibus c"},
         0,
         misread,
         Frontend::Shell,
         true},
    };
    constexpr qint64 kBusyMs = 80;
    for (const Case& c : cases) {
        std::vector<Arrival> log;
        QElapsedTimer clock;
        clock.start();
        auto route = std::make_shared<SlowRoute>(log, clock, kBusyMs, c.misreads);
        int notices = 0;
        route->onNotice = [&notices, &c](const QString& text) {
            EXPECT_TRUE(text.contains(QLatin1String(c.notice))) << text.toStdString();
            ++notices;
        };
        std::shared_ptr<compositor::CompositorInput> input;
        if (c.input != Input::None)
            input =
                std::make_shared<RecordingInput>(log, clock, c.input == Input::Usable, c.frontend);
        auto sender = ibus::createIbusKeystrokeSender(route, createX11KeystrokeSender(), input,
                                                      compositor::noKeyRouteNotice());
        ASSERT_TRUE(sender->send(QString::fromUtf8(c.sequence)));
        // And again: a second send tells nothing more.
        if (c.notices) {
            ASSERT_TRUE(sender->send(QStringLiteral("{BS}")));
        }
        while (log.size() < c.want.size() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        // Whatever else would come (a dropped key wrongly handed on) comes meanwhile.
        const qint64 settled = clock.elapsed() + 2 * kBusyMs;
        while (clock.elapsed() < settled) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        std::vector<std::string> got, want;
        for (const Arrival& a : log) got.push_back(a.what.toStdString());
        for (const QString& w : c.want) want.push_back(w.toStdString());
        EXPECT_EQ(got, want) << c.sequence;
        EXPECT_EQ(notices, c.notices) << c.sequence;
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
