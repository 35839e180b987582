/*
 * Sends key presses to the focused application by making the program's own IBus engine the global
 * one for a short while. A send goes by stages: forward() queues the keys, start() asks for the
 * engine in use, onPreviousEngine() saves it and requests the switch, the focus-in leads to
 * handOver(), and the linger timer to restore() and onRestored(). stage_ tells which answer is
 * awaited, so a late one is recognised by finding another stage. All of it advances from GLib
 * callbacks: queued keys wait until the main context is iterated.
 */
#include "platform/ibus/module/ibus_engine_route.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include "platform/ibus/ibus_route.h"

namespace qelvan::ibus {

namespace {

// Counts from the switch request, not from its answer. It is shorter than the call timeout, so a
// silent daemon is given up on after one second, and the failed call's answer comes later.
constexpr guint kFocusInTimeoutMs = 1000;
constexpr gint kCallTimeoutMs = 3000;
// How long our engine stays in after a hand-over for what is sent next: back-to-back
// switches lose keys in gnome-shell, and a key held down repeats faster than that.
constexpr guint kLingerMs = 150;

// Where the user's engine is kept while ours is switched in.
QString previousEnginePath() {
    // Without a runtime folder the user id in the name keeps the files of two users of one temp
    // folder apart. mkpath() is needed because opening a file does not create its folder.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/qelvan-%1").arg(getuid());
    QDir().mkpath(dir);
    return dir + QStringLiteral("/qelvan-ibus-previous-engine");
}

// A file that cannot be opened is passed over: this run still restores from previous_, and only a
// later run misses the name.
void writePreviousEngine(const QString& name) {
    QFile file(previousEnginePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(name.toUtf8());
}

// Empty stands for a missing, unreadable or blank file alike; both callers take it as no engine
// known.
QString readPreviousEngine() {
    QFile file(previousEnginePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Both codes travel with each key, since some clients read the symbol and others the code. The
// codes are evdev's, 8 below X's: Backspace is 14 here and 22 in X.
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

// Shift with Control gives 1 | 4 = 5. Modifiers other than these three are dropped.
unsigned stateOf(unsigned modifiers) {
    unsigned state = 0;
    if (modifiers & ShiftModifier) state |= IBUS_SHIFT_MASK;
    if (modifiers & ControlModifier) state |= IBUS_CONTROL_MASK;
    if (modifiers & AltModifier) state |= IBUS_MOD1_MASK;
    return state;
}

}  // namespace

// The GLib callbacks, which reach the route through a weak pointer: a call may answer after
// the route has gone.
struct EngineCallbacks {
    using Weak = std::weak_ptr<EngineRoute>;

    // Each hold() needs exactly one take(), which frees the weak pointer. A callback must
    // therefore call take() even when it has nothing to report.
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
            // The name belongs to the description, so it is copied before the unref. A failed call
            // and a missing engine both leave it empty, which sends onPreviousEngine() to the
            // file.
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
        // A failed call ends the stage too; otherwise stage_ would stay at Restoring and keys sent
        // later would only pile up in the queue.
        if (auto route = take(data)) route->onRestored();
    }
    // After a crash: the user's engine back if ours is still the global one.
    static void crashCheck(GObject* source, GAsyncResult* result, gpointer data) {
        IBusEngineDesc* desc =
            ibus_bus_get_global_engine_async_finish(IBUS_BUS(source), result, nullptr);
        // IBus 1.5.27 leaves no global engine at all when the engine's process is killed
        // while switched in, or keeps ours.
        const bool oursOrNone =
            !desc || g_strcmp0(ibus_engine_desc_get_name(desc), IbusRoute::kEngineName) == 0;
        if (desc) g_object_unref(desc);
        auto route = take(data);
        if (!route) return;
        const QString previous = readPreviousEngine();
        // Another engine being global means a choice was made since, which is left alone.
        // onRestored() still has to run, to remove the file and start keys queued during the
        // check.
        if (!oursOrNone || previous.isEmpty()) {
            route->onRestored();
            return;
        }
        qInfo("qelvan: setting the IBus engine %s back after an earlier run", qPrintable(previous));
        // take() has freed the weak pointer of the first call, so this one gets its own.
        ibus_bus_set_global_engine_async(route->bus_, previous.toUtf8().constData(), kCallTimeoutMs,
                                         nullptr, restored, hold(route.get()));
    }

    static IBusEngine* createEngine(IBusFactory*, gchar* name, gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        // Two objects cannot share a D-Bus path on one connection, so the count gives each
        // instance its own: the first ends in /1, the next in /2.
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
    // The empty name never equals "fake", so onFocusIn() hands the keys over without that check.
    static void focusIn(IBusEngine* engine, gpointer data) {
        static_cast<EngineRoute*>(data)->onFocusIn(engine, QString());
    }
    static void engineGone(IBusEngine* engine, gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        // An older instance may be destroyed after a newer one got the focus; it must not clear
        // the newer one's pointer.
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
        // The source ends with this callback, so its id is forgotten first; removing it again
        // later would name a source that no longer exists.
        route->linger_ = 0;
        route->restore();
        return G_SOURCE_REMOVE;
    }
    static gboolean focusInLate(gpointer data) {
        auto* route = static_cast<EngineRoute*>(data);
        // Cleared before giveUp(), which removes any timer still noted here.
        route->timeout_ = 0;
        route->giveUp(QStringLiteral("no focus-in from IBus"));
        return G_SOURCE_REMOVE;
    }
};

EngineRoute::EngineRoute(IBusBus* bus) : bus_(bus) {
    g_object_ref(bus_);
}

std::shared_ptr<EngineRoute> EngineRoute::create(IBusBus* bus, QString* problem) {
    const gchar* names[] = {IbusRoute::kEngineName, nullptr};
    IBusEngineDesc** found = ibus_bus_get_engines_by_names(bus, names);
    const bool installed = found && found[0];
    // The array ends with a null entry. The descriptions and the array are the caller's to free,
    // whether or not the engine was found.
    for (IBusEngineDesc** d = found; d && *d; ++d) g_object_unref(*d);
    g_free(found);
    if (!installed) {
        if (problem)
            *problem = QStringLiteral(
                "IBus does not know the engine \"qelvan\" (its component file is not "
                "installed, or IBus has not been restarted since)");
        return nullptr;
    }
    std::shared_ptr<EngineRoute> route(new EngineRoute(bus));
    // The factory and its handler are in place before the name is requested, because the daemon
    // may ask for an engine as soon as the name is owned.
    route->factory_ = ibus_factory_new(ibus_bus_get_connection(bus));
    g_signal_connect(route->factory_, "create-engine", G_CALLBACK(EngineCallbacks::createEngine),
                     route.get());
    // Owning the component's name makes the daemon use our factory for the engine.
    if (ibus_bus_request_name(bus, IbusRoute::kComponentName, 0) == 0) {
        if (problem) *problem = QStringLiteral("the IBus name of the engine is taken");
        return nullptr;
    }
    // Cannot move into the constructor: hold() uses weak_from_this(), which gives a usable pointer
    // only once a shared_ptr owns the route.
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
    // One second in microseconds. The iterations do not block and an idle turn sleeps a
    // millisecond, so the deadline is noticed even when no event comes.
    const gint64 deadline = g_get_monotonic_time() + 1000 * 1000;
    while (stage_ != Stage::Idle && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    // The timers and the factory's handler hold a plain pointer to this object, so they go before
    // it does.
    if (timeout_) g_source_remove(timeout_);
    if (linger_) g_source_remove(linger_);
    if (factory_) {
        g_signal_handlers_disconnect_by_data(factory_, this);
        ibus_object_destroy(IBUS_OBJECT(factory_));
    }
    g_object_unref(bus_);
}

void EngineRoute::restoreAfterCrash() {
    // The file is there from onPreviousEngine() until onRestored(), so finding it now means that a
    // run ended in between. Restoring is set before the question goes out, so that forward() only
    // queues until the check is over.
    if (!QFile::exists(previousEnginePath())) return;
    stage_ = Stage::Restoring;
    ibus_bus_get_global_engine_async(bus_, kCallTimeoutMs, nullptr, EngineCallbacks::crashCheck,
                                     EngineCallbacks::hold(this));
}

void EngineRoute::forward(const std::vector<KeyAction>& keys) {
    for (const KeyAction& action : keys) {
        Key key;
        key.state = stateOf(action.modifiers);
        if (action.kind == KeyAction::Kind::Named) {
            // A named key missing from the table keeps keyval 0 and is dropped below.
            for (const NamedKeyCodes& k : kNamedKeys)
                if (k.key == action.key) key.keyval = k.keyval, key.keycode = k.evdev;
        } else {
            // Capitals become small letters and Shift comes from the modifiers alone. Latin-1
            // characters are their own key symbols, others get the Unicode flag: C gives 0x63,
            // U+4E2D gives 0x01004E2D. Characters carry no key code.
            const char32_t c = action.character;
            key.keyval = (c >= U'A' && c <= U'Z') ? unsigned(c - U'A' + U'a')
                         : c < 0x100              ? unsigned(c)
                                                  : 0x01000000u | unsigned(c);
        }
        if (key.keyval) queue_.push_back(key);
    }
    if (queue_.empty()) return;
    // In the other stages the keys just wait: a pending switch takes them along at its hand-over,
    // and onRestored() starts a new send for those queued while the engine goes back.
    if (stage_ == Stage::Idle) {
        start();
    } else if (stage_ == Stage::Lingering) {
        // Our engine still has the focus, so no new switch is needed. handOver() starts the timer
        // afresh: sends at 0 and 100 ms keep the engine in until about 250 ms.
        g_source_remove(linger_);
        linger_ = 0;
        stage_ = Stage::HandingOver;
        handOver();
    }
}

bool EngineRoute::forwarding() const {
    // False already while the engine lingers or goes back with nothing queued, so text can follow
    // without waiting for idle().
    return !queue_.empty();
}

bool EngineRoute::idle() const {
    return stage_ == Stage::Idle && queue_.empty();
}

void EngineRoute::start() {
    stage_ = Stage::Asking;
    ibus_bus_get_global_engine_async(bus_, kCallTimeoutMs, nullptr,
                                     EngineCallbacks::gotGlobalEngine, EngineCallbacks::hold(this));
}

void EngineRoute::onPreviousEngine(const QString& previous) {
    // Ours still global, or none (an earlier run ended mid-send): the engine on file is the
    // user's.
    previous_ = previous.isEmpty() || previous == QLatin1String(IbusRoute::kEngineName)
                    ? readPreviousEngine()
                    : previous;
    // On file before the switch is requested, so that no moment with our engine in lacks the name.
    if (!previous_.isEmpty()) writePreviousEngine(previous_);
    stage_ = Stage::Switching;
    timeout_ = g_timeout_add(kFocusInTimeoutMs, EngineCallbacks::focusInLate, this);
    ibus_bus_set_global_engine_async(bus_, IbusRoute::kEngineName, kCallTimeoutMs, nullptr,
                                     EngineCallbacks::switched, EngineCallbacks::hold(this));
}

void EngineRoute::onSwitched(bool ok) {
    // Success needs no step here, as the focus-in drives the hand-over. A refusal that arrives
    // after the deadline or the focus-in finds another stage and is ignored.
    if (!ok && stage_ == Stage::Switching) giveUp(QStringLiteral("IBus refused our engine"));
}

void EngineRoute::onFocusIn(IBusEngine* engine, const QString& client) {
    // Noted in every stage, so that handOver() uses the instance focused last.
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
        // Emptied before restore(), or onRestored() would start the same keys again. onProgress
        // comes after it, since its handler may forward more keys, which must not find the stage
        // still at Switching.
        queue_.clear();
        if (onTrouble) onTrouble(Trouble::NothingTakesText);
        restore();
        if (onProgress) onProgress();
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
    // Each key is pressed and released before the next, so Control+C goes out as 0x63 with the
    // Control bit, then the same with the release bit added.
    for (const Key& key : queue_) {
        ibus_engine_forward_key_event(engine_, key.keyval, key.keycode, key.state);
        ibus_engine_forward_key_event(engine_, key.keyval, key.keycode,
                                      key.state | IBUS_RELEASE_MASK);
    }
    queue_.clear();
    lastKeyUs_ = g_get_monotonic_time();
    // Stage and timer are set before onProgress, whose handler may call forward() at once; that
    // call relies on linger_ being a live source.
    stage_ = Stage::Lingering;
    linger_ = g_timeout_add(kLingerMs, EngineCallbacks::lingered, this);
    if (onProgress) onProgress();
}

void EngineRoute::restore() {
    stage_ = Stage::Restoring;
    // With no name there is no request whose answer could end the stage, so it ends here.
    if (previous_.isEmpty()) {
        onRestored();
        return;
    }
    ibus_bus_set_global_engine_async(bus_, previous_.toUtf8().constData(), kCallTimeoutMs, nullptr,
                                     EngineCallbacks::restored, EngineCallbacks::hold(this));
}

void EngineRoute::onRestored() {
    QFile::remove(previousEnginePath());
    // Idle comes before start(), which moves on to Asking; the other way round the new send would
    // be marked as finished.
    stage_ = Stage::Idle;
    if (!queue_.empty()) start();  // sent while the engine went back
    if (onProgress) onProgress();
}

void EngineRoute::giveUp(const QString& why) {
    qWarning("qelvan: typing through IBus failed: %s", qPrintable(why));
    // After a refusal the deadline is still running; left alone it would fire during a later stage
    // and give up a second time.
    if (timeout_) g_source_remove(timeout_);
    timeout_ = 0;
    // The keys are dropped, not tried again: left in the queue, they would make onRestored() start
    // over for as long as IBus fails.
    queue_.clear();
    if (onTrouble) onTrouble(Trouble::NoAnswer);
    restore();
}

}  // namespace qelvan::ibus
