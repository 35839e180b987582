#include "platform/fcitx5/fcitx5_route.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace qelvan::fcitx5 {

namespace {

constexpr int kProbeTimeoutMs = 2000;
constexpr int kCallTimeoutMs = 3000;
// Asked before each send where another route could take it: fcitx5 answers in a millisecond,
// and one that hangs must not hold a click for long.
constexpr int kFrontendTimeoutMs = 300;
// A forwarded key reaches the application as a key event, through the compositor, while text
// goes by the input method's own protocol: text after a key waits so that the application
// handles the key first (the same wait as IBus's route).
constexpr auto kKeySettle = std::chrono::milliseconds(60);
// Calls on their way at once: a burst waits in the queue, where its text joins into one
// commit, instead of filling the bus's limit of calls awaiting replies.
constexpr int kMaxInFlight = 4;

// X key codes (evdev codes + 8): gnome-shell drops a forwarded key without its code.
constexpr unsigned kX = 8;
struct NamedKeyCodes {
    NamedKey key;
    unsigned keysym;
    unsigned keycode;
};
constexpr NamedKeyCodes kNamedKeys[] = {
    {NamedKey::Backspace, 0xff08, 14 + kX}, {NamedKey::Tab, 0xff09, 15 + kX},
    {NamedKey::Enter, 0xff0d, 28 + kX},     {NamedKey::Escape, 0xff1b, 1 + kX},
    {NamedKey::Delete, 0xffff, 111 + kX},   {NamedKey::Left, 0xff51, 105 + kX},
    {NamedKey::Right, 0xff53, 106 + kX},    {NamedKey::Up, 0xff52, 103 + kX},
    {NamedKey::Down, 0xff54, 108 + kX},     {NamedKey::Insert, 0xff63, 110 + kX},
};
// The letters' evdev codes on the usual layouts (a shortcut such as Ctrl+A is a letter key).
constexpr unsigned kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

unsigned statesOf(unsigned modifiers) {
    unsigned states = 0;  // fcitx's KeyState: Shift 1, Ctrl 4, Alt 8, as X's
    if (modifiers & ShiftModifier) states |= 1;
    if (modifiers & ControlModifier) states |= 4;
    if (modifiers & AltModifier) states |= 8;
    return states;
}

// An application started with GTK_IM_MODULE=fcitx may have fields fcitx5 never focuses
// (gnome-text-editor on KWin 6.3 with fcitx5 5.1): a click does not help there, the setting does.
const char kNothingTakesTextNotice[] =
    "目前的應用程式沒有從 fcitx5 接受文字，Qelvan 輸入的字沒有送達。"
    "請先點一下要輸入的文字欄位；KDE Plasma 上請在「系統設定 → 虛擬鍵盤」選擇 Fcitx 5。"
    "若游標已在欄位中，這個應用程式可能是以 GTK_IM_MODULE=fcitx 啟動的：在 Wayland 上請不要設定它"
    "（fcitx5 的建議），然後重新啟動這個應用程式。\n\n"
    "The application in front took no text from fcitx5, so what Qelvan typed did not arrive. "
    "Click into the text field first; on KDE Plasma choose Fcitx 5 in System Settings → "
    "Virtual Keyboard. If the cursor is in the field already, the application may have been "
    "started with GTK_IM_MODULE=fcitx: on Wayland leave it unset (fcitx5's advice), then start "
    "the application again.";

const char kNoAnswerNotice[] =
    "fcitx5 沒有回應，Qelvan 輸入的字沒有送達。請重新啟動 fcitx5（fcitx5 -r）。\n\n"
    "fcitx5 did not answer, so what Qelvan typed did not arrive. Restart fcitx5 (fcitx5 -r).";

QDBusMessage callTo(const QString& method) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(Fcitx5Route::kService), QLatin1String(Fcitx5Route::kPath),
        QLatin1String(Fcitx5Route::kInterface), method);
    message.setAutoStartService(false);  // never start fcitx5 (see probeFcitx5)
    return message;
}

}  // namespace

Fcitx5State probeFcitx5(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return Fcitx5State::NotRunning;
    // NameHasOwner: answered by the bus itself, which starts nothing.
    const QDBusReply<bool> owned =
        bus.interface()->isServiceRegistered(QLatin1String(Fcitx5Route::kService));
    if (!owned.isValid() || !owned.value()) return Fcitx5State::NotRunning;
    const QDBusMessage reply =
        bus.call(callTo(QStringLiteral("FocusedFrontend")), QDBus::Block, kProbeTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? Fcitx5State::Ready : Fcitx5State::NoAddon;
}

Fcitx5Route::Fcitx5Route(QDBusConnection bus) : bus_(std::move(bus)) {}

QString Fcitx5Route::focusedFrontend() {
    const QDBusMessage reply =
        bus_.call(callTo(QStringLiteral("FocusedFrontend")), QDBus::Block, kFrontendTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

void Fcitx5Route::type(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) {
        const bool plain = action.kind == KeyAction::Kind::Character &&
                           !(action.modifiers & (ControlModifier | AltModifier));
        if (plain) {
            if (queue_.empty() || queue_.back().text.isEmpty()) queue_.push_back(Item{});
            queue_.back().text += characterText(action.character);
            continue;
        }
        Item key;
        key.states = statesOf(action.modifiers);
        if (action.kind == KeyAction::Kind::Named) {
            for (const NamedKeyCodes& k : kNamedKeys)
                if (k.key == action.key) key.keysym = k.keysym, key.keycode = k.keycode;
        } else {
            char32_t c = action.character;
            if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
            key.keysym = c < 0x100 ? unsigned(c) : 0x01000000u | unsigned(c);
            if (c >= U'a' && c <= U'z') key.keycode = kLetterCodes[c - U'a'] + kX;
        }
        if (key.keysym) queue_.push_back(key);
    }
    handOver();
}

void Fcitx5Route::handOver() {
    while (!queue_.empty() && !settling_ && inFlight_ < kMaxInFlight) {
        const Item item = queue_.front();
        if (!item.text.isEmpty()) {
            const auto settled = lastKey_ + kKeySettle;
            const auto now = std::chrono::steady_clock::now();
            if (now < settled) {
                settling_ = true;
                const auto wait =
                    std::chrono::ceil<std::chrono::milliseconds>(settled - now).count();
                QTimer::singleShot(int(wait), this, [this] {
                    settling_ = false;
                    handOver();
                });
                return;
            }
        }
        queue_.pop_front();
        if (!item.text.isEmpty()) {
            call(QStringLiteral("CommitString"), {item.text});
        } else {
            call(QStringLiteral("ForwardKey"), {item.keysym, item.keycode, item.states});
            lastKey_ = std::chrono::steady_clock::now();
        }
    }
}

void Fcitx5Route::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = callTo(method);
    message.setArguments(arguments);
    ++inFlight_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<bool> reply = *w;
        w->deleteLater();
        if (reply.isError())
            qWarning("qelvan: fcitx5's addon: %s", qPrintable(reply.error().message()));
        answered(reply.isValid() && reply.value(), reply.isError());
    });
}

void Fcitx5Route::answered(bool taken, bool failed) {
    --inFlight_;
    if (failed) {
        notice(Trouble::NoAnswer);
    } else if (!taken) {
        notice(Trouble::NothingTakesText);
    }
    handOver();
}

void Fcitx5Route::notice(Trouble kind) {
    if (!told_.insert(kind).second) return;
    const QString text =
        QString::fromUtf8(kind == Trouble::NoAnswer ? kNoAnswerNotice : kNothingTakesTextNotice);
    qWarning("qelvan: %s", qPrintable(text.section(QStringLiteral("\n\n"), 1)));
    if (onNotice) onNotice(text);
}

bool Fcitx5Route::waitUntilIdle(std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!idle() && clock.elapsed() < timeout.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!idle()) QThread::msleep(1);
    }
    return idle();
}

}  // namespace qelvan::fcitx5
