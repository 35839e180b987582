// The module's route: text through the panel extension, and its notices.

// IBus (GLib) before Qt, which defines "signals" as a keyword.
// clang-format off
#include "platform/ibus/module/ibus_panel_route.h"
// clang-format on

#include <QtGlobal>
#include <set>

#include "platform/ibus/ibus_route.h"

namespace qelvan::ibus {

namespace {

// Wraps a PanelRoute in the IbusRoute interface and turns its failures into notices for the user.
// Text goes straight down to the panel route, which calls back through onTrouble and onDelivered;
// those two callbacks keep the undelivered text and the record of which kinds of trouble have been
// told. The bus signals wired up in connect tell the panel route when the daemon goes and returns.
// Progress depends on GLib's main loop, because the panel route's timers and replies arrive there.
// Each notice holds the Chinese text, one blank line, then the English, and the log relies on that
// blank line to pick out the English half.
const char kNothingTakesTextNotice[] =
    "目前的應用程式不接受輸入法的文字，Qelvan 輸入的字沒有送達，已放在剪貼簿上。"
    "GNOME 上 Qt 6.7 以前的應用程式需要設定環境變數 QT_IM_MODULE=ibus；"
    "KDE Plasma 上請在「系統設定 → 虛擬鍵盤」選擇「IBus Wayland」。\n\n"
    "The application in front takes no text from input methods, so what Qelvan typed did not "
    "arrive; it is on the clipboard. On GNOME, applications on a Qt older than 6.7 need the "
    "environment variable QT_IM_MODULE=ibus; on KDE "
    "Plasma choose \"IBus Wayland\" in System Settings → Virtual Keyboard.";

const char kNoAnswerNotice[] =
    "IBus 沒有回應，Qelvan 輸入的字沒有送達，已放在剪貼簿上。請重新啟動 IBus（ibus restart）。\n\n"
    "IBus did not answer, so what Qelvan typed did not arrive; it is on the clipboard. Restart "
    "IBus (ibus restart).";

const char kDaemonGoneNotice[] =
    "IBus 沒有在執行，Qelvan 輸入的字沒有送達，已放在剪貼簿上。請再啟動 IBus"
    "（GNOME 上執行 ibus-daemon -drx --panel disable，或重新登入）；"
    "之後在另一個視窗點一下再點回文字欄位，Qelvan 就會再經由 IBus 輸入。\n\n"
    "IBus is not running, so what Qelvan typed did not arrive; it is on the clipboard. Start "
    "IBus again (on GNOME run ibus-daemon -drx --panel disable, or log in again); then click "
    "into another window and back into the text field, and Qelvan types through IBus again.";

const char kFieldNotBackYetNotice[] =
    "IBus 重新啟動了，但目前的文字欄位還沒有重新連上它，Qelvan 輸入的字沒有送達，已放在剪貼簿上。"
    "請在另一個視窗點一下，再點回文字欄位（或在欄位裡按一個鍵），之後的字就會送達。\n\n"
    "IBus started again, but the text field in front has not reconnected to it yet, so what "
    "Qelvan typed did not arrive; it is on the clipboard. Click into another window and back "
    "into the text field (or press a key in it), and what you pick next arrives.";

const char* noticeOf(Trouble trouble) {
    switch (trouble) {
        case Trouble::NothingTakesText:
            return kNothingTakesTextNotice;
        case Trouble::NoAnswer:
            return kNoAnswerNotice;
        case Trouble::DaemonGone:
            return kDaemonGoneNotice;
        case Trouble::FieldNotBackYet:
            return kFieldNotBackYetNotice;
    }
    // Reached only by a value outside the enum; with no default above, the compiler can warn when
    // a new Trouble has no case.
    return kNoAnswerNotice;
}

class TextRoute final : public IbusRoute {
  public:
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    ~TextRoute() override;

    void commitText(const QString& text) override {
        if (!text.isEmpty()) panel_->commit(text);
    }
    bool idle() const override { return panel_->idle(); }
    bool waitUntilIdle(std::chrono::milliseconds timeout) override;
    QString lastTarget() const override { return panel_->lastTarget(); }
    bool waylandFrontendMisreadsKeys() override;

  private:
    TextRoute() = default;
    void dropped(Trouble trouble, const QString& text);
    void delivered();

    IBusBus* bus_ = nullptr;
    std::shared_ptr<PanelRoute> panel_;
    std::set<Trouble> told_;
    QString kept_;  // text that did not arrive since the last that did
};

// The chooser recognises a daemon that is not running by the "no IBus" prefix of the problem text,
// so the wording matters.
std::shared_ptr<IbusRoute> TextRoute::connect(QString* problem) {
    ibus_init();
    std::shared_ptr<TextRoute> route(new TextRoute);
    route->bus_ = ibus_bus_new();
    if (!route->bus_ || !ibus_bus_is_connected(route->bus_)) {
        if (problem) *problem = QStringLiteral("no IBus daemon answers");
        return nullptr;
    }
    // Must be owned by a shared_ptr: the panel route hands weak pointers to itself to its
    // asynchronous calls.
    route->panel_ = std::make_shared<PanelRoute>(route->bus_);
    // A raw pointer, since a shared one stored inside panel_ would form a cycle and neither object
    // would ever be freed.
    TextRoute* self = route.get();
    route->panel_->onTrouble = [self](Trouble t, const QString& text) { self->dropped(t, text); };
    route->panel_->onDelivered = [self] { self->delivered(); };
    // The bus connects again by itself when a new daemon writes its address (ibus restart, or
    // IBus started again after it ended).
    g_signal_connect_swapped(route->bus_, "disconnected", G_CALLBACK(+[](PanelRoute* panel) {
                                 qWarning("qelvan: IBus's daemon has gone");
                                 panel->busGone();
                             }),
                             route->panel_.get());
    g_signal_connect_swapped(route->bus_, "connected", G_CALLBACK(+[](PanelRoute* panel) {
                                 qWarning("qelvan: IBus's daemon is back");
                                 panel->busBack();
                             }),
                             route->panel_.get());
    return route;
}

TextRoute::~TextRoute() {
    // The handlers carry a raw PanelRoute pointer, so they go before the panel route does.
    if (bus_) g_signal_handlers_disconnect_by_data(bus_, panel_.get());
    panel_.reset();
    if (bus_) g_object_unref(bus_);
}

bool TextRoute::waitUntilIdle(std::chrono::milliseconds timeout) {
    // The monotonic clock counts microseconds: a timeout of 40 ms adds 40000.
    const gint64 deadline = g_get_monotonic_time() + gint64(timeout.count()) * 1000;
    while (!idle() && g_get_monotonic_time() < deadline) {
        // Running the default context here lets the commit gap and focus timers fire; without it,
        // text queued during a gap would stay queued. Other sources of that context are dispatched
        // too. The 1 ms sleep avoids spinning when nothing is ready.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return idle();
}

bool TextRoute::waylandFrontendMisreadsKeys() {
#if IBUS_CHECK_VERSION(1, 5, 32)
    return false;
#else
    IBusEngineDesc* engine = ibus_bus_get_global_engine(bus_);
    if (!engine) return false;  // no engine reads anything
    // "xkb:us::eng" is a plain layout and gives false; an engine without that prefix gives true.
    // The name belongs to the description, so it is tested before the unref.
    const bool layout = g_str_has_prefix(ibus_engine_desc_get_name(engine), "xkb:");
    g_object_unref(engine);
    return !layout;
#endif
}

void TextRoute::dropped(Trouble trouble, const QString& text) {
    if (!text.isEmpty()) {
        // Passes on the whole run of undelivered text: "ab" and then "cd" hands over "abcd" the
        // second time.
        kept_ += text;
        qWarning("qelvan: kept on the clipboard, not typed: %s", qPrintable(text));
        if (onKeep) onKeep(kept_);
    }
    // A kind already told stops here, after its text has been kept.
    if (!told_.insert(trouble).second) return;
    const QString notice = QString::fromUtf8(noticeOf(trouble));
    qWarning("qelvan: %s", qPrintable(notice.section(QStringLiteral("\n\n"), 1)));
    if (onNotice) onNotice(notice);
}

void TextRoute::delivered() {
    // What passes once IBus works again is told again at the next outage; an application
    // that takes no text stays one.
    kept_.clear();
    // NothingTakesText is left out, so it is told once in the life of the route.
    for (Trouble trouble : {Trouble::DaemonGone, Trouble::FieldNotBackYet, Trouble::NoAnswer})
        told_.erase(trouble);
}

}  // namespace

}  // namespace qelvan::ibus

// The module's entry point (see ibus_route.h).
extern "C" Q_DECL_EXPORT void qelvan_ibus_connect(std::shared_ptr<qelvan::ibus::IbusRoute>* route,
                                                  QString* problem) {
    *route = qelvan::ibus::TextRoute::connect(problem);
}
