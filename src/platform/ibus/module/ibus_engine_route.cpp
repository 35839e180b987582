// GLib's headers name struct fields "signals", which Qt defines as a keyword: IBus first.
// clang-format off
#include <ibus.h>
// clang-format on

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>

#include "platform/ibus/ibus_route.h"

namespace qelvan::ibus {

namespace {

constexpr guint kFocusInTimeoutMs = 1000;
constexpr gint kCallTimeoutMs = 3000;
constexpr guint kKeySettleMs = 60;
// How long our engine stays in after a hand-over for what is sent next: back-to-back
// switches lose text in gnome-shell (12 of 200 characters sent one a switch, none 50 ms
// apart), and a key held down repeats faster than that.
constexpr guint kLingerMs = 150;

enum NoticeKind { kNothingTakesText, kNoAnswer };

// Where the user's engine is kept while ours is switched in.
QString previousEnginePath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/qelvan-%1").arg(getuid());
    QDir().mkpath(dir);
    return dir + QStringLiteral("/qelvan-ibus-previous-engine");
}

void writePreviousEngine(const QString& name) {
    QFile file(previousEnginePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(name.toUtf8());
}

QString readPreviousEngine() {
    QFile file(previousEnginePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

struct NamedKeyCodes {
    NamedKey key;
    unsigned keyval;
    unsigned evdev;
};
constexpr NamedKeyCodes kNamedKeys[] = {
    {NamedKey::Backspace, IBUS_KEY_BackSpace, 14}, {NamedKey::Tab, IBUS_KEY_Tab, 15},
    {NamedKey::Enter, IBUS_KEY_Return, 28},        {NamedKey::Escape, IBUS_KEY_Escape, 1},
    {NamedKey::Delete, IBUS_KEY_Delete, 111},      {NamedKey::Left, IBUS_KEY_Left, 105},
    {NamedKey::Right, IBUS_KEY_Right, 106},        {NamedKey::Up, IBUS_KEY_Up, 103},
    {NamedKey::Down, IBUS_KEY_Down, 108},          {NamedKey::Insert, IBUS_KEY_Insert, 110},
};

unsigned stateOf(unsigned modifiers) {
    unsigned state = 0;
    if (modifiers & ShiftModifier) state |= IBUS_SHIFT_MASK;
    if (modifiers & ControlModifier) state |= IBUS_CONTROL_MASK;
    if (modifiers & AltModifier) state |= IBUS_MOD1_MASK;
    return state;
}

const char kNothingTakesTextNotice[] =
    "目前的應用程式不接受輸入法的文字，Qelvan 輸入的字沒有送達。"
    "GNOME 上 Qt 6.7 以前的應用程式需要設定環境變數 QT_IM_MODULE=ibus；"
    "KDE Plasma 上請在「系統設定 → 虛擬鍵盤」選擇「IBus Wayland」。\n\n"
    "The application in front takes no text from input methods, so what Qelvan typed did not "
    "arrive. On GNOME, applications on a Qt older than 6.7 need the environment variable "
    "QT_IM_MODULE=ibus; on KDE "
    "Plasma choose \"IBus Wayland\" in System Settings → Virtual Keyboard.";

const char kNoAnswerNotice[] =
    "IBus 沒有回應，Qelvan 輸入的字沒有送達。請重新啟動 IBus（ibus restart）。\n\n"
    "IBus did not answer, so what Qelvan typed did not arrive. Restart IBus (ibus restart).";

}  // namespace

// The route itself, on libibus. Each send switches the global engine to ours (asynchronously:
// a synchronous switch from the engine's own process deadlocks, the daemon calls back into it
// first), waits for its focus-in, commits the text and forwards the keys, and sets the user's
// engine back once nothing more has come for a moment (real keys typed meanwhile pass through
// ours untouched). The user's engine is written to a file in XDG_RUNTIME_DIR for the time ours
// is switched in, so that the next start sets it back after a kill or a crash.
class EngineRoute final : public IbusRoute, public std::enable_shared_from_this<EngineRoute> {
  public:
    static std::shared_ptr<EngineRoute> connect(QString* problem);
    ~EngineRoute() override;
    EngineRoute(const EngineRoute&) = delete;
    EngineRoute& operator=(const EngineRoute&) = delete;

    void type(const std::vector<KeyAction>& actions) override;
    bool idle() const override;
    bool waitUntilIdle(std::chrono::milliseconds timeout) override;
    QString lastClient() const override { return lastClient_; }

  private:
    EngineRoute() = default;

    // One thing to hand over: text to commit, or a key to forward.
    struct Item {
        QString text;  // empty for a key
        unsigned keyval = 0;
        unsigned keycode = 0;  // evdev code, for clients that read it
        unsigned state = 0;
    };
    enum class Stage { Idle, Asking, Switching, HandingOver, Lingering, Restoring };

    void start();
    void onPreviousEngine(const QString& previous);
    void onSwitched(bool ok);
    void onFocusIn(IBusEngine* engine, const QString& client);
    void handOver();
    void restore();
    void onRestored();
    void giveUp(const QString& why);
    void notice(int kind, const QString& text);
    void restoreAfterCrash();

    friend struct IbusCallbacks;

    IBusBus* bus_ = nullptr;
    IBusFactory* factory_ = nullptr;
    IBusEngine* engine_ = nullptr;  // our engine instance while switched in
    std::deque<Item> queue_;
    Stage stage_ = Stage::Idle;
    QString previous_;
    QString lastClient_;
    unsigned engineCount_ = 0;
    unsigned timeout_ = 0;        // GLib source of the focus-in deadline
    unsigned settle_ = 0;         // GLib source of the pause between a key and text after it
    unsigned linger_ = 0;         // GLib source of the end of our engine's stay after a hand-over
    std::int64_t lastKeyUs_ = 0;  // when the last key was forwarded (GLib's monotonic clock)
    std::set<int> told_;
};

// The GLib callbacks, which reach the route through a weak pointer: a call may answer after
// the route has gone.
struct IbusCallbacks {
    using Weak = std::weak_ptr<EngineRoute>;

    static gpointer hold(EngineRoute* route) { return new Weak(route->weak_from_this()); }
    static std::shared_ptr<EngineRoute> take(gpointer data) {
        auto* weak = static_cast<Weak*>(data);
        auto route = weak->lock();
        delete weak;
        return route;
    }

    static void gotGlobalEngine(GObject* source, GAsyncResult* result, gpointer data) {
        IBusEngineDesc* desc =
            ibus_bus_get_global_engine_async_finish(IBUS_BUS(source), result, nullptr);
        QString name;
        if (desc) {
            name = QString::fromUtf8(ibus_engine_desc_get_name(desc));
            g_object_unref(desc);
        }
        if (auto route = take(data)) route->onPreviousEngine(name);
    }
    static void switched(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        const bool ok = ibus_bus_set_global_engine_async_finish(IBUS_BUS(source), result, &error);
        if (error) {
            qWarning("qelvan: IBus did not switch to our engine: %s", error->message);
            g_error_free(error);
        }
        if (auto route = take(data)) route->onSwitched(ok);
    }
    static void restored(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        ibus_bus_set_global_engine_async_finish(IBUS_BUS(source), result, &error);
        if (error) {
            qWarning("qelvan: IBus did not set the user's engine back: %s", error->message);
            g_error_free(error);
        }
        if (auto route = take(data)) route->onRestored();
    }
    // After a crash: the user's engine back if ours is still the global one.
    static void crashCheck(GObject* source, GAsyncResult* result, gpointer data) {
        IBusEngineDesc* desc =
            ibus_bus_get_global_engine_async_finish(IBUS_BUS(source), result, nullptr);
        // IBus 1.5.27 leaves no global engine at all when the engine's process is killed
        // while switched in, or keeps ours.
        const bool oursOrNone =
            !desc || g_strcmp0(ibus_engine_desc_get_name(desc), EngineRoute::kEngineName) == 0;
        if (desc) g_object_unref(desc);
        auto route = take(data);
        if (!route) return;
        const QString previous = readPreviousEngine();
        if (!oursOrNone || previous.isEmpty()) {
            route->onRestored();
            return;
        }
        qInfo("qelvan: setting the IBus engine %s back after an earlier run", qPrintable(previous));
        ibus_bus_set_global_engine_async(route->bus_, previous.toUtf8().constData(), kCallTimeoutMs,
                                         nullptr, restored, hold(route.get()));
    }

    static IBusEngine* createEngine(IBusFactory*, gchar* name, gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        const QByteArray path = QByteArray("/org/freedesktop/IBus/Engine/Qelvan/") +
                                QByteArray::number(++route->engineCount_);
        auto* engine = IBUS_ENGINE(g_object_new(
            IBUS_TYPE_ENGINE, "engine-name", name, "object-path", path.constData(), "connection",
            ibus_bus_get_connection(route->bus_), "has-focus-id", TRUE, nullptr));
        g_signal_connect(engine, "focus-in-id", G_CALLBACK(focusInId), data);
        // The daemon learns that the engine takes FocusInId only after its first instance:
        // that one gets a plain FocusIn, which names no client.
        g_signal_connect(engine, "focus-in", G_CALLBACK(focusIn), data);
        g_signal_connect(engine, "destroy", G_CALLBACK(engineGone), data);
        return engine;
    }
    static void focusInId(IBusEngine* engine, gchar*, gchar* client, gpointer data) {
        static_cast<EngineRoute*>(data)->onFocusIn(engine, QString::fromUtf8(client));
    }
    static void focusIn(IBusEngine* engine, gpointer data) {
        static_cast<EngineRoute*>(data)->onFocusIn(engine, QString());
    }
    static gboolean settled(gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        route->settle_ = 0;
        route->handOver();
        return G_SOURCE_REMOVE;
    }
    static void engineGone(IBusEngine* engine, gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        if (route->engine_ != engine) return;
        route->engine_ = nullptr;
        if (route->stage_ == EngineRoute::Stage::Lingering) {  // switched away by someone else
            g_source_remove(route->linger_);
            route->linger_ = 0;
            route->restore();
        }
    }
    static gboolean lingered(gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        route->linger_ = 0;
        route->restore();
        return G_SOURCE_REMOVE;
    }
    static gboolean focusInLate(gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        route->timeout_ = 0;
        route->giveUp(QStringLiteral("no focus-in from IBus"));
        return G_SOURCE_REMOVE;
    }
};

std::shared_ptr<EngineRoute> EngineRoute::connect(QString* problem) {
    ibus_init();
    std::shared_ptr<EngineRoute> route(new EngineRoute);
    route->bus_ = ibus_bus_new();
    if (!route->bus_ || !ibus_bus_is_connected(route->bus_)) {
        if (problem) *problem = QStringLiteral("no IBus daemon answers");
        return nullptr;
    }
    const gchar* names[] = {kEngineName, nullptr};
    IBusEngineDesc** found = ibus_bus_get_engines_by_names(route->bus_, names);
    const bool installed = found && found[0];
    for (IBusEngineDesc** d = found; d && *d; ++d) g_object_unref(*d);
    g_free(found);
    if (!installed) {
        if (problem)
            *problem = QStringLiteral(
                "IBus does not know the engine \"qelvan\" (its component file is not "
                "installed, or IBus has not been restarted since)");
        return nullptr;
    }
    route->factory_ = ibus_factory_new(ibus_bus_get_connection(route->bus_));
    g_signal_connect(route->factory_, "create-engine", G_CALLBACK(IbusCallbacks::createEngine),
                     route.get());
    // Owning the component's name makes the daemon use our factory for the engine.
    if (ibus_bus_request_name(route->bus_, kComponentName, 0) == 0) {
        if (problem) *problem = QStringLiteral("the IBus name of the engine is taken");
        return nullptr;
    }
    route->restoreAfterCrash();
    return route;
}

EngineRoute::~EngineRoute() {
    // Leaving with our engine switched in: the user's back before the name goes.
    if (linger_) {
        g_source_remove(linger_);
        linger_ = 0;
        restore();
    }
    if (stage_ != Stage::Idle) waitUntilIdle(std::chrono::milliseconds(1000));
    if (timeout_) g_source_remove(timeout_);
    if (settle_) g_source_remove(settle_);
    if (linger_) g_source_remove(linger_);
    if (factory_) {
        g_signal_handlers_disconnect_by_data(factory_, this);
        ibus_object_destroy(IBUS_OBJECT(factory_));
    }
    if (bus_) g_object_unref(bus_);
}

void EngineRoute::restoreAfterCrash() {
    if (!QFile::exists(previousEnginePath())) return;
    stage_ = Stage::Restoring;
    ibus_bus_get_global_engine_async(bus_, kCallTimeoutMs, nullptr, IbusCallbacks::crashCheck,
                                     IbusCallbacks::hold(this));
}

void EngineRoute::type(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) {
        const bool plain = action.kind == KeyAction::Kind::Character &&
                           !(action.modifiers & (ControlModifier | AltModifier));
        if (plain) {
            if (queue_.empty() || queue_.back().text.isEmpty()) queue_.push_back(Item{});
            queue_.back().text += characterText(action.character);
            continue;
        }
        Item key;
        key.state = stateOf(action.modifiers);
        if (action.kind == KeyAction::Kind::Named) {
            for (const NamedKeyCodes& k : kNamedKeys)
                if (k.key == action.key) key.keyval = k.keyval, key.keycode = k.evdev;
        } else {
            const char32_t c = action.character;
            key.keyval = (c >= U'A' && c <= U'Z') ? unsigned(c - U'A' + U'a')
                         : c < 0x100              ? unsigned(c)
                                                  : 0x01000000u | unsigned(c);
        }
        queue_.push_back(key);
    }
    if (queue_.empty()) return;
    if (stage_ == Stage::Idle) {
        start();
    } else if (stage_ == Stage::Lingering) {
        g_source_remove(linger_);
        linger_ = 0;
        stage_ = Stage::HandingOver;
        handOver();
    }
}

bool EngineRoute::idle() const {
    return stage_ == Stage::Idle && queue_.empty();
}

bool EngineRoute::waitUntilIdle(std::chrono::milliseconds timeout) {
    const gint64 deadline = g_get_monotonic_time() + gint64(timeout.count()) * 1000;
    while (!idle() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return idle();
}

void EngineRoute::start() {
    stage_ = Stage::Asking;
    ibus_bus_get_global_engine_async(bus_, kCallTimeoutMs, nullptr, IbusCallbacks::gotGlobalEngine,
                                     IbusCallbacks::hold(this));
}

void EngineRoute::onPreviousEngine(const QString& previous) {
    // Ours still global, or none (an earlier run ended mid-send): the engine on file is the
    // user's.
    previous_ = previous.isEmpty() || previous == QLatin1String(kEngineName) ? readPreviousEngine()
                                                                             : previous;
    if (!previous_.isEmpty()) writePreviousEngine(previous_);
    stage_ = Stage::Switching;
    timeout_ = g_timeout_add(kFocusInTimeoutMs, IbusCallbacks::focusInLate, this);
    ibus_bus_set_global_engine_async(bus_, kEngineName, kCallTimeoutMs, nullptr,
                                     IbusCallbacks::switched, IbusCallbacks::hold(this));
}

void EngineRoute::onSwitched(bool ok) {
    if (!ok && stage_ == Stage::Switching) giveUp(QStringLiteral("IBus refused our engine"));
}

void EngineRoute::onFocusIn(IBusEngine* engine, const QString& client) {
    engine_ = engine;
    if (stage_ == Stage::Lingering) {
        // The focus moved while ours lingers: the next send starts afresh, and checks
        // what it types into.
        g_source_remove(linger_);
        linger_ = 0;
        restore();
        return;
    }
    if (stage_ != Stage::Switching) return;  // the focus moved while ours is still in
    lastClient_ = client;
    if (timeout_) g_source_remove(timeout_);
    timeout_ = 0;
    if (client == QLatin1String("fake")) {
        queue_.clear();
        notice(kNothingTakesText, QString::fromUtf8(kNothingTakesTextNotice));
        restore();
        return;
    }
    stage_ = Stage::HandingOver;
    handOver();
}

void EngineRoute::handOver() {
    if (!engine_) {
        giveUp(QStringLiteral("the engine went away"));
        return;
    }
    while (!queue_.empty()) {
        const Item item = queue_.front();
        const gint64 settledAt = lastKeyUs_ + gint64(kKeySettleMs) * 1000;
        if (!item.text.isEmpty() && g_get_monotonic_time() < settledAt) {
            // A forwarded key reaches the application as a key event, which toolkits queue
            // and handle after the text of a commit that comes with it (GTK does), and
            // gnome-shell even forwards it on its next turn only: text after a key waits.
            const guint wait = guint((settledAt - g_get_monotonic_time()) / 1000) + 1;
            settle_ = g_timeout_add(wait, IbusCallbacks::settled, this);
            return;
        }
        queue_.pop_front();
        if (!item.text.isEmpty()) {
            const QByteArray utf8 = item.text.toUtf8();
            ibus_engine_commit_text(engine_, ibus_text_new_from_string(utf8.constData()));
        } else if (item.keyval) {
            ibus_engine_forward_key_event(engine_, item.keyval, item.keycode, item.state);
            ibus_engine_forward_key_event(engine_, item.keyval, item.keycode,
                                          item.state | IBUS_RELEASE_MASK);
            lastKeyUs_ = g_get_monotonic_time();
        }
    }
    stage_ = Stage::Lingering;
    linger_ = g_timeout_add(kLingerMs, IbusCallbacks::lingered, this);
}

void EngineRoute::restore() {
    stage_ = Stage::Restoring;
    if (previous_.isEmpty()) {
        onRestored();
        return;
    }
    ibus_bus_set_global_engine_async(bus_, previous_.toUtf8().constData(), kCallTimeoutMs, nullptr,
                                     IbusCallbacks::restored, IbusCallbacks::hold(this));
}

void EngineRoute::onRestored() {
    QFile::remove(previousEnginePath());
    stage_ = Stage::Idle;
    if (!queue_.empty()) start();  // sent while the engine went back
}

void EngineRoute::giveUp(const QString& why) {
    qWarning("qelvan: typing through IBus failed: %s", qPrintable(why));
    if (timeout_) g_source_remove(timeout_);
    timeout_ = 0;
    queue_.clear();
    notice(kNoAnswer, QString::fromUtf8(kNoAnswerNotice));
    restore();
}

void EngineRoute::notice(int kind, const QString& text) {
    if (!told_.insert(kind).second) return;
    qWarning("qelvan: %s", qPrintable(text.section(QStringLiteral("\n\n"), 1)));
    if (onNotice) onNotice(text);
}

}  // namespace qelvan::ibus

// The module's entry point (see ibus_route.h).
extern "C" Q_DECL_EXPORT void qelvan_ibus_connect(std::shared_ptr<qelvan::ibus::IbusRoute>* route,
                                                  QString* problem) {
    *route = qelvan::ibus::EngineRoute::connect(problem);
}
