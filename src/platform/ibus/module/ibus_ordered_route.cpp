// The module's route: text through the panel extension, keys through our engine, in the order
// given, and the notices of both.

// IBus (GLib) before Qt, which defines "signals" as a keyword.
// clang-format off
#include "platform/ibus/module/ibus_engine_route.h"
#include "platform/ibus/module/ibus_panel_route.h"
// clang-format on

#include <QtGlobal>
#include <deque>
#include <set>
#include <variant>

#include "platform/ibus/ibus_route.h"

namespace qelvan::ibus {

namespace {

// A forwarded key reaches the application as a key event, which toolkits queue and handle
// after the text of a commit that comes with it (GTK does), and gnome-shell even forwards it
// on its next turn only: text after a key waits this long.
constexpr std::int64_t kKeySettleUs = 60 * 1000;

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

class OrderedRoute final : public IbusRoute {
  public:
    static std::shared_ptr<IbusRoute> connect(QString* problem);
    ~OrderedRoute() override;

    void commitText(const QString& text) override;
    void forwardKeys(const std::vector<KeyAction>& keys) override;
    bool idle() const override;
    bool waitUntilIdle(std::chrono::milliseconds timeout) override;
    QString lastTarget() const override {
        return lastWasKeys_ ? engine_->lastClient() : panel_->lastTarget();
    }

  private:
    OrderedRoute() = default;
    using Item = std::variant<QString, std::vector<KeyAction>>;
    void pump();
    void notice(Trouble trouble);
    static gboolean settled(gpointer data);

    IBusBus* bus_ = nullptr;
    std::shared_ptr<PanelRoute> panel_;
    std::shared_ptr<EngineRoute> engine_;
    std::deque<Item> queue_;
    bool lastWasKeys_ = false;
    unsigned settle_ = 0;  // GLib source: the end of the wait for text after a key
    std::set<Trouble> told_;
};

std::shared_ptr<IbusRoute> OrderedRoute::connect(QString* problem) {
    ibus_init();
    std::shared_ptr<OrderedRoute> route(new OrderedRoute);
    route->bus_ = ibus_bus_new();
    if (!route->bus_ || !ibus_bus_is_connected(route->bus_)) {
        if (problem) *problem = QStringLiteral("no IBus daemon answers");
        return nullptr;
    }
    route->engine_ = EngineRoute::create(route->bus_, problem);
    if (!route->engine_) return nullptr;
    route->panel_ = std::make_shared<PanelRoute>(route->bus_);
    OrderedRoute* self = route.get();
    route->panel_->onProgress = [self] { self->pump(); };
    route->engine_->onProgress = [self] { self->pump(); };
    route->panel_->onTrouble = [self](Trouble t) { self->notice(t); };
    route->engine_->onTrouble = [self](Trouble t) { self->notice(t); };
    return route;
}

OrderedRoute::~OrderedRoute() {
    if (settle_) g_source_remove(settle_);
    if (panel_) panel_->onProgress = nullptr;
    if (engine_) engine_->onProgress = nullptr;
    panel_.reset();
    engine_.reset();
    if (bus_) g_object_unref(bus_);
}

void OrderedRoute::commitText(const QString& text) {
    if (text.isEmpty()) return;
    if (!queue_.empty() && std::holds_alternative<QString>(queue_.back()))
        std::get<QString>(queue_.back()) += text;
    else
        queue_.emplace_back(text);
    pump();
}

void OrderedRoute::forwardKeys(const std::vector<KeyAction>& keys) {
    if (keys.empty()) return;
    queue_.emplace_back(keys);
    pump();
}

void OrderedRoute::pump() {
    while (!queue_.empty() && !settle_) {
        if (auto* text = std::get_if<QString>(&queue_.front())) {
            if (engine_->forwarding()) return;  // its progress pumps again
            const std::int64_t wait = engine_->lastKeyUs() + kKeySettleUs - g_get_monotonic_time();
            if (engine_->lastKeyUs() && wait > 0) {
                settle_ = g_timeout_add(guint(wait / 1000) + 1, settled, this);
                return;
            }
            const QString t = *text;
            queue_.pop_front();
            lastWasKeys_ = false;
            panel_->commit(t);
        } else {
            if (!panel_->idle()) return;  // its progress pumps again
            const auto keys = std::get<std::vector<KeyAction>>(queue_.front());
            queue_.pop_front();
            lastWasKeys_ = true;
            engine_->forward(keys);
        }
    }
}

gboolean OrderedRoute::settled(gpointer data) {
    auto* route = static_cast<OrderedRoute*>(data);
    route->settle_ = 0;
    route->pump();
    return G_SOURCE_REMOVE;
}

bool OrderedRoute::idle() const {
    return queue_.empty() && panel_->idle() && engine_->idle();
}

bool OrderedRoute::waitUntilIdle(std::chrono::milliseconds timeout) {
    const gint64 deadline = g_get_monotonic_time() + gint64(timeout.count()) * 1000;
    while (!idle() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return idle();
}

void OrderedRoute::notice(Trouble trouble) {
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
    *route = qelvan::ibus::OrderedRoute::connect(problem);
}
