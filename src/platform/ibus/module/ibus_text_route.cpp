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
    void notice(Trouble trouble);

    IBusBus* bus_ = nullptr;
    std::shared_ptr<PanelRoute> panel_;
    std::set<Trouble> told_;
};

std::shared_ptr<IbusRoute> TextRoute::connect(QString* problem) {
    ibus_init();
    std::shared_ptr<TextRoute> route(new TextRoute);
    route->bus_ = ibus_bus_new();
    if (!route->bus_ || !ibus_bus_is_connected(route->bus_)) {
        if (problem) *problem = QStringLiteral("no IBus daemon answers");
        return nullptr;
    }
    route->panel_ = std::make_shared<PanelRoute>(route->bus_);
    TextRoute* self = route.get();
    route->panel_->onTrouble = [self](Trouble t) { self->notice(t); };
    return route;
}

TextRoute::~TextRoute() {
    panel_.reset();
    if (bus_) g_object_unref(bus_);
}

bool TextRoute::waitUntilIdle(std::chrono::milliseconds timeout) {
    const gint64 deadline = g_get_monotonic_time() + gint64(timeout.count()) * 1000;
    while (!idle() && g_get_monotonic_time() < deadline) {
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
    const bool layout = g_str_has_prefix(ibus_engine_desc_get_name(engine), "xkb:");
    g_object_unref(engine);
    return !layout;
#endif
}

void TextRoute::notice(Trouble trouble) {
    if (!told_.insert(trouble).second) return;
    const QString text = QString::fromUtf8(
        trouble == Trouble::NothingTakesText ? kNothingTakesTextNotice : kNoAnswerNotice);
    qWarning("qelvan: %s", qPrintable(text.section(QStringLiteral("\n\n"), 1)));
    if (onNotice) onNotice(text);
}

}  // namespace

}  // namespace qelvan::ibus

// The module's entry point (see ibus_route.h).
extern "C" Q_DECL_EXPORT void qelvan_ibus_connect(std::shared_ptr<qelvan::ibus::IbusRoute>* route,
                                                  QString* problem) {
    *route = qelvan::ibus::TextRoute::connect(problem);
}
