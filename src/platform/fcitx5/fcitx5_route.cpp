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
#include <iterator>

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

// How long queued text waits for fcitx5's name to come back: KWin starts its input method
// again within a tenth of a second when it ends.
constexpr int kComeBackMs = 3000;
// How often a send fcitx5 was not there for is tried again meanwhile.
constexpr int kRetryMs = 100;

// An application started with GTK_IM_MODULE=fcitx may have fields fcitx5 never focuses
// (gnome-text-editor on KWin 6.3 with fcitx5 5.1): a click does not help there, the setting does.
const char kNothingTakesTextNotice[] =
    "目前的應用程式沒有從 fcitx5 接受文字，Qelvan 輸入的字沒有送達，已放在剪貼簿上。"
    "請先點一下要輸入的文字欄位；KDE Plasma 上請在「系統設定 → 虛擬鍵盤」選擇 Fcitx 5。"
    "若游標已在欄位中，這個應用程式可能是以 GTK_IM_MODULE=fcitx 啟動的：在 Wayland 上請不要設定它"
    "（fcitx5 的建議），然後重新啟動這個應用程式。\n\n"
    "The application in front took no text from fcitx5, so what Qelvan typed did not arrive; "
    "it is on the clipboard. Click into the text field first; on KDE Plasma choose Fcitx 5 in "
    "System Settings → Virtual Keyboard. If the cursor is in the field already, the "
    "application may have been started with GTK_IM_MODULE=fcitx: on Wayland leave it unset "
    "(fcitx5's advice), then start the application again.";

const char kNoAnswerNotice[] =
    "fcitx5 沒有回應（也許剛結束），Qelvan 輸入的字沒有送達，已放在剪貼簿上。"
    "如果之後的字也送不到，請重新登入。\n\n"
    "fcitx5 did not answer (it may have just ended), so what Qelvan typed did not arrive; it is "
    "on the clipboard. If what you pick next does not arrive either, log in again.";

const char kGoneNotice[] =
    "fcitx5 沒有在執行，Qelvan 輸入的字沒有送達，已放在剪貼簿上。請重新登入；"
    "fcitx5 回來後 Qelvan 會自動經由它輸入。\n\n"
    "fcitx5 is not running, so what Qelvan typed did not arrive; it is on the clipboard. Log in "
    "again; once fcitx5 is back Qelvan types through it by itself.";

const char kNoFieldSinceStartNotice[] =
    "fcitx5 重新啟動了，但還沒有文字欄位連上它，Qelvan 輸入的字沒有送達，已放在剪貼簿上。"
    "請在另一個視窗點一下，再點回文字欄位。KDE Plasma 上手動啟動的 fcitx5（fcitx5 -r）"
    "不是桌面的輸入法，欄位收不到它的字：請重新登入。\n\n"
    "fcitx5 started again, but no text field has reconnected to it yet, so what Qelvan typed "
    "did not arrive; it is on the clipboard. Click into another window and back into the text "
    "field. On KDE Plasma a fcitx5 started by hand (fcitx5 -r) is not the desktop's input "
    "method, and no field gets its text: log in again.";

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

Fcitx5Route::Fcitx5Route(QDBusConnection bus)
    : bus_(std::move(bus)),
      watcher_(QLatin1String(kService), bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    if (bus_.interface()) owner_ = bus_.interface()->serviceOwner(QLatin1String(kService));
    comeBack_ = new QTimer(this);
    comeBack_->setSingleShot(true);
    comeBack_->setInterval(kComeBackMs);
    connect(comeBack_, &QTimer::timeout, this, [this] { comeBackLate(); });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { handOver(); });
}

void Fcitx5Route::ownerChanged(const QString& newOwner) {
    owner_ = newOwner;
    ++ownerChanges_;
    running_ = !newOwner.isEmpty();
    qWarning(running_ ? "qelvan: fcitx5 is back" : "qelvan: fcitx5 has gone");
    if (!running_) return;
    restarted_ = true;
    handOver();
}

void Fcitx5Route::comeBackLate() {
    // Nothing was taken since the queue began to wait.
    const Trouble kind = !running_    ? Trouble::Gone
                         : restarted_ ? Trouble::NoFieldSinceStart
                                      : Trouble::NoAnswer;
    while (!queue_.empty()) {
        drop(queue_.front(), kind);
        queue_.pop_front();
    }
}

QString Fcitx5Route::focusedFrontend() {
    const QDBusMessage reply =
        bus_.call(callTo(QStringLiteral("FocusedFrontend")), QDBus::Block, kFrontendTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

bool Fcitx5Route::focusedIsSecret() {
    const QDBusMessage reply =
        bus_.call(callTo(QStringLiteral("FocusedIsSecret")), QDBus::Block, kFrontendTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().constFirst().toBool();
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
    if (!running_ || retry_->isActive()) {
        if (!queue_.empty() && !comeBack_->isActive()) comeBack_->start();
        return;
    }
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
        requeued_ = 0;
        call(item);
        if (item.text.isEmpty()) lastKey_ = std::chrono::steady_clock::now();
    }
}

void Fcitx5Route::call(const Item& item) {
    QDBusMessage message =
        callTo(item.text.isEmpty() ? QStringLiteral("ForwardKey") : QStringLiteral("CommitString"));
    if (item.text.isEmpty())
        message.setArguments({item.keysym, item.keycode, item.states});
    else
        message.setArguments({item.text});
    ++inFlight_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, item, changes = ownerChanges_](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<bool> reply = *w;
                w->deleteLater();
                // Sent while fcitx5 had just ended (or ended with the call unanswered), or had
                // started but not yet loaded the addon: the item waits for it.
                const QDBusError& error = reply.error();
                const bool notThere =
                    reply.isError() &&
                    (error.type() == QDBusError::ServiceUnknown ||
                     error.type() == QDBusError::UnknownObject ||
                     error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                     (error.type() == QDBusError::NoReply && fcitx5Replaced(changes)));
                if (reply.isError() && !notThere)
                    qWarning("qelvan: fcitx5's addon: %s", qPrintable(reply.error().message()));
                answered(item, reply.isValid() && reply.value(), reply.isError(), notThere);
            });
}

bool Fcitx5Route::fcitx5Replaced(unsigned changesAtSend) {
    // The bus tells of the owner's end after its unanswered calls: ask it.
    if (changesAtSend != ownerChanges_) return true;
    const QString now =
        bus_.interface() ? bus_.interface()->serviceOwner(QLatin1String(kService)).value() : owner_;
    return now != owner_;
}

void Fcitx5Route::answered(const Item& item, bool taken, bool failed, bool notThere) {
    --inFlight_;
    // A fcitx5 just started gives the field the focus a moment after (KWin, which starts it
    // again when it dies): the item waits for that too, as long as the queue may wait.
    const bool retry = notThere || (!failed && !taken && restarted_);
    if (!retry) comeBack_->stop();
    if (retry) {
        // Back at the front, after those put back before it: the order stays the sending's.
        queue_.insert(queue_.begin() + requeued_++, item);
        retry_->start();
    } else if (failed) {
        drop(item, Trouble::NoAnswer);
    } else if (!taken) {
        drop(item, Trouble::NothingTakesText);
    } else if (!item.text.isEmpty()) {
        // Arrived: what passes once fcitx5 works again is told again at the next outage.
        restarted_ = false;
        kept_.clear();
        for (Trouble kind : {Trouble::NoAnswer, Trouble::Gone, Trouble::NoFieldSinceStart})
            told_.erase(kind);
    }
    handOver();
}

void Fcitx5Route::drop(const Item& item, Trouble kind) {
    if (!item.text.isEmpty()) {
        kept_ += item.text;
        qWarning("qelvan: kept on the clipboard, not typed: %s", qPrintable(item.text));
        if (onKeep) onKeep(kept_);
    }
    notice(kind);
}

void Fcitx5Route::notice(Trouble kind) {
    if (!told_.insert(kind).second) return;
    const char* notices[] = {kNothingTakesTextNotice, kNoAnswerNotice, kGoneNotice,
                             kNoFieldSinceStartNotice};
    static_assert(std::size(notices) == std::size_t(Trouble::NoFieldSinceStart) + 1);
    const QString text = QString::fromUtf8(notices[std::size_t(kind)]);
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
