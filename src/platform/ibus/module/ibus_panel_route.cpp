#include "platform/ibus/module/ibus_panel_route.h"

#include <QByteArray>
#include <QtGlobal>

namespace qelvan::ibus {

namespace {

constexpr gint kCallTimeoutMs = 3000;
constexpr guint kFocusInTimeoutMs = 1000;
// gnome-shell keeps only the last of the commits that reach it in one turn of its loop (the
// text-input protocol applies one pending commit at its next done): commits go at least this
// far apart, and what comes meanwhile goes in one.
constexpr guint kCommitGapMs = 40;
// The chooser rebuilds itself each time the name comes back to it: the name goes back only
// after a pause in typing.
constexpr guint kHandBackMs = 1500;
// How long text waits for a daemon that has gone: `ibus restart` is back in a quarter second.
constexpr guint kComeBackMs = 3000;
// The daemon's stand-in for "no input context has the focus" is the first context it makes,
// before any client connects (bus/ibusimpl.c): text sent there is lost.
constexpr char kStandInContext[] = "/org/freedesktop/IBus/InputContext_1";

}  // namespace

// The GLib callbacks; the asynchronous ones reach the route through a weak pointer, as a call
// may answer after the route has gone. Signals of the panel object are disconnected before
// the route goes.
struct PanelCallbacks {
    using Weak = std::weak_ptr<PanelRoute>;

    static gpointer hold(PanelRoute* route) { return new Weak(route->weak_from_this()); }
    static std::shared_ptr<PanelRoute> take(gpointer data) {
        auto* weak = static_cast<Weak*>(data);
        auto route = weak->lock();
        delete weak;
        return route;
    }

    // The name is asked for one panel object: an answer that comes after the daemon has gone
    // (and another object asks a new one) is about nothing we hold.
    struct NameAsk {
        Weak route;
        unsigned panel;
    };
    static gpointer holdAsk(PanelRoute* route) {
        return new NameAsk{route->weak_from_this(), route->panelCount_};
    }
    static void nameReply(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        const guint reply = ibus_bus_request_name_async_finish(IBUS_BUS(source), result, &error);
        auto* ask = static_cast<NameAsk*>(data);
        auto route = ask->route.lock();
        const bool current = route && route->panel_ && ask->panel == route->panelCount_;
        delete ask;
        if (error) {
            if (current)
                qWarning("qelvan: IBus did not give the panel extension name: %s", error->message);
            g_error_free(error);
        }
        if (current) route->onNameReply(reply);
    }
    static void queuedOwners(GObject* source, GAsyncResult* result, gpointer data) {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        int owners = 0;
        if (reply) {
            GVariant* names = g_variant_get_child_value(reply, 0);
            owners = int(g_variant_n_children(names));
            g_variant_unref(names);
            g_variant_unref(reply);
        }
        if (auto route = take(data)) route->onQueuedOwners(owners);
    }
    static void released(GObject* source, GAsyncResult* result, gpointer) {
        ibus_bus_release_name_async_finish(IBUS_BUS(source), result, nullptr);
    }

    static void focusIn(IBusPanelService*, gchar* context, gpointer data) {
        static_cast<PanelRoute*>(data)->onFocusIn(QString::fromUtf8(context));
    }
    static void focusOut(IBusPanelService*, gchar* context, gpointer data) {
        static_cast<PanelRoute*>(data)->onFocusOut(QString::fromUtf8(context));
    }
    static void panelGone(IBusPanelService*, gpointer data) {
        static_cast<PanelRoute*>(data)->onPanelGone();
    }
    static gboolean focusLate(gpointer data) {
        auto* route = static_cast<PanelRoute*>(data);
        route->focusWait_ = 0;
        route->drop(Trouble::NoAnswer, "no focus-in from IBus for the panel extension");
        return G_SOURCE_REMOVE;
    }
    static gboolean comeBackLate(gpointer data) {
        auto* route = static_cast<PanelRoute*>(data);
        route->comeBack_ = 0;
        route->drop(Trouble::DaemonGone, "no IBus daemon came back");
        return G_SOURCE_REMOVE;
    }
    static gboolean gapOver(gpointer data) {
        auto* route = static_cast<PanelRoute*>(data);
        route->gap_ = 0;
        route->pump();
        return G_SOURCE_REMOVE;
    }
    static gboolean handBack(gpointer data) {
        auto* route = static_cast<PanelRoute*>(data);
        route->handBack_ = 0;
        route->handBackIfQueued();
        return G_SOURCE_REMOVE;
    }
};

PanelRoute::PanelRoute(IBusBus* bus) : bus_(bus) {
    g_object_ref(bus_);
}

PanelRoute::~PanelRoute() {
    for (unsigned source : {focusWait_, gap_, handBack_, comeBack_})
        if (source) g_source_remove(source);
    if (panel_) {
        // Back to the chooser at once (the daemon answers before it calls into us).
        if (named_ && ibus_bus_is_connected(bus_))
            ibus_bus_release_name(bus_, IBUS_SERVICE_PANEL_EXTENSION_EMOJI);
        dropPanel();
    }
    g_object_unref(bus_);
}

void PanelRoute::commit(const QString& text) {
    if (text.isEmpty()) return;
    pending_ += text;
    pump();
}

void PanelRoute::busGone() {
    // Our object and the focus we knew were the old daemon's.
    if (focusWait_) g_source_remove(focusWait_);
    focusWait_ = 0;
    dropPanel();
    pump();
}

void PanelRoute::busBack() {
    restarted_ = true;
    if (comeBack_) g_source_remove(comeBack_);
    comeBack_ = 0;
    dropPanel();
    pump();
}

void PanelRoute::pump() {
    if (pending_.isEmpty()) return;
    if (!ibus_bus_is_connected(bus_)) {
        if (!comeBack_) comeBack_ = g_timeout_add(kComeBackMs, PanelCallbacks::comeBackLate, this);
        return;
    }
    if (!panel_) {
        acquire();
        return;
    }
    if (focused_.isEmpty()) {
        if (!focusWait_)
            focusWait_ = g_timeout_add(kFocusInTimeoutMs, PanelCallbacks::focusLate, this);
        return;
    }
    if (gap_) return;
    if (focused_ == QLatin1String(kStandInContext)) {
        lastTarget_ = QStringLiteral("fake");
        // After a restart the field the user works in has no context of the new daemon
        // until it is focused again or takes a real key (gnome-shell 43): a cause of its own.
        drop(restarted_ ? Trouble::FieldNotBackYet : Trouble::NothingTakesText, nullptr);
        return;
    }
    const QByteArray utf8 = pending_.toUtf8();
    pending_.clear();
    ibus_panel_service_commit_text(panel_, ibus_text_new_from_string(utf8.constData()));
    lastTarget_ = focused_;
    restarted_ = false;
    if (onDelivered) onDelivered();
    gap_ = g_timeout_add(kCommitGapMs, PanelCallbacks::gapOver, this);
    if (handBack_) g_source_remove(handBack_);
    handBack_ = g_timeout_add(kHandBackMs, PanelCallbacks::handBack, this);
    if (onProgress) onProgress();
}

void PanelRoute::acquire() {
    // A new object each time: when the name leaves us the daemon destroys our object, and
    // one exported again is not the one its next proxy talks to.
    panel_ = IBUS_PANEL_SERVICE(g_object_ref_sink(
        g_object_new(IBUS_TYPE_PANEL_SERVICE, "object-path", IBUS_PATH_PANEL_EXTENSION_EMOJI,
                     "connection", ibus_bus_get_connection(bus_), nullptr)));
    g_signal_connect(panel_, "focus-in", G_CALLBACK(PanelCallbacks::focusIn), this);
    g_signal_connect(panel_, "focus-out", G_CALLBACK(PanelCallbacks::focusOut), this);
    g_signal_connect(panel_, "destroy", G_CALLBACK(PanelCallbacks::panelGone), this);
    ++panelCount_;
    focused_.clear();
    named_ = false;
    if (!focusWait_) focusWait_ = g_timeout_add(kFocusInTimeoutMs, PanelCallbacks::focusLate, this);
    ibus_bus_request_name_async(
        bus_, IBUS_SERVICE_PANEL_EXTENSION_EMOJI,
        IBUS_BUS_NAME_FLAG_ALLOW_REPLACEMENT | IBUS_BUS_NAME_FLAG_REPLACE_EXISTING, kCallTimeoutMs,
        nullptr, PanelCallbacks::nameReply, PanelCallbacks::holdAsk(this));
}

void PanelRoute::onNameReply(guint reply) {
    if (!panel_) return;
    if (reply == IBUS_BUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ||
        reply == IBUS_BUS_REQUEST_NAME_REPLY_ALREADY_OWNER) {
        named_ = true;  // the daemon's focus-in follows
        return;
    }
    // Held by a program that does not let it go: out of its queue again.
    if (reply == IBUS_BUS_REQUEST_NAME_REPLY_IN_QUEUE)
        ibus_bus_release_name_async(bus_, IBUS_SERVICE_PANEL_EXTENSION_EMOJI, kCallTimeoutMs,
                                    nullptr, PanelCallbacks::released, nullptr);
    dropPanel();
    drop(Trouble::NoAnswer, "IBus's panel extension name is held by another program");
}

void PanelRoute::onFocusIn(const QString& context) {
    focused_ = context;
    if (context != QLatin1String(kStandInContext)) restarted_ = false;
    if (focusWait_) g_source_remove(focusWait_);
    focusWait_ = 0;
    pump();
}

void PanelRoute::onFocusOut(const QString& context) {
    if (focused_ == context) focused_.clear();
}

void PanelRoute::onPanelGone() {
    // The name went to another owner, or back to the chooser: the daemon destroyed our object.
    dropPanel();
    pump();
}

void PanelRoute::drop(Trouble trouble, const char* why) {
    if (why) qWarning("qelvan: typing through IBus failed: %s", why);
    if (focusWait_) g_source_remove(focusWait_);
    focusWait_ = 0;
    if (comeBack_) g_source_remove(comeBack_);
    comeBack_ = 0;
    const QString dropped = pending_;
    pending_.clear();
    if (onTrouble) onTrouble(trouble, dropped);
    if (onProgress) onProgress();
}

void PanelRoute::dropPanel() {
    if (!panel_) return;
    IBusPanelService* panel = panel_;
    panel_ = nullptr;
    named_ = false;
    focused_.clear();
    g_signal_handlers_disconnect_by_data(panel, this);
    ibus_object_destroy(IBUS_OBJECT(panel));
    g_object_unref(panel);
}

void PanelRoute::handBackIfQueued() {
    if (!named_ || !pending_.isEmpty()) return;
    g_dbus_connection_call(ibus_bus_get_connection(bus_), "org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListQueuedOwners",
                           g_variant_new("(s)", IBUS_SERVICE_PANEL_EXTENSION_EMOJI),
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                           PanelCallbacks::queuedOwners, PanelCallbacks::hold(this));
}

void PanelRoute::onQueuedOwners(int owners) {
    // The owner first, then the queue: with nobody waiting we keep the name (a chooser that
    // starts later takes it, we allow that).
    if (owners < 2 || !named_ || !pending_.isEmpty() || handBack_) return;
    ibus_bus_release_name_async(bus_, IBUS_SERVICE_PANEL_EXTENSION_EMOJI, kCallTimeoutMs, nullptr,
                                PanelCallbacks::released, nullptr);
    dropPanel();
}

}  // namespace qelvan::ibus
