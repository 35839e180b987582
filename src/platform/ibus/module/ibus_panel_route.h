#pragma once

// GLib's headers name struct fields "signals", which Qt defines as a keyword: IBus first.
// clang-format off
#include <ibus.h>
// clang-format on

#include <QString>
#include <functional>
#include <memory>

#include "platform/ibus/module/ibus_trouble.h"

namespace qelvan::ibus {

// Text through IBus's panel extension: whoever owns the extension's bus name hears from the
// daemon which input context has the focus (FocusIn) and may commit text into it (CommitText),
// while the user's engine, and its composition, stay as they are. The name normally belongs
// to IBus's emoji chooser; we take it with REPLACE_EXISTING and ALLOW_REPLACEMENT, so the
// chooser waits in the queue and gets it back when we release it, die or are killed. While we
// hold it the chooser cannot open: after a pause in typing we hand it back when it is queued.
// When the daemon ends (ibus restart, a crash) the bus connects again by itself once a new one
// writes its address: text queued meanwhile waits a moment for it, and the first hand-over after
// it finds out whether the field has a context of the new daemon yet.
class PanelRoute : public std::enable_shared_from_this<PanelRoute> {
  public:
    explicit PanelRoute(IBusBus* bus);
    ~PanelRoute();
    PanelRoute(const PanelRoute&) = delete;
    PanelRoute& operator=(const PanelRoute&) = delete;

    // Queues text for the focused input context.
    void commit(const QString& text);
    // The bus lost its daemon, or has one again (a new one: nothing of ours is left there).
    void busGone();
    void busBack();
    // Whether all text queued has been committed (or dropped, with a trouble told).
    bool idle() const { return pending_.isEmpty(); }
    // The input context of the last commit, or "fake" when the daemon's stand-in had it.
    QString lastTarget() const { return lastTarget_; }

    // Told when something queued has gone out or was dropped.
    std::function<void()> onProgress;
    // Told with the text that could not be handed over, and why.
    std::function<void(Trouble, const QString& dropped)> onTrouble;
    // Told when text has reached an input context.
    std::function<void()> onDelivered;

  private:
    void pump();
    void acquire();
    void onNameReply(guint reply);
    void onFocusIn(const QString& context);
    void onFocusOut(const QString& context);
    void onPanelGone();
    void drop(Trouble trouble, const char* why);
    void dropPanel();
    void handBackIfQueued();
    void onQueuedOwners(int owners);

    friend struct PanelCallbacks;

    IBusBus* bus_;
    IBusPanelService* panel_ = nullptr;  // ours while we hold, or ask for, the name
    unsigned panelCount_ = 0;            // panel objects made so far
    bool named_ = false;                 // the daemon gave us the name
    bool restarted_ = false;             // a new daemon, and no field of it has had the focus since
    QString focused_;                    // the input context the daemon last focused for us
    QString pending_;
    QString lastTarget_;
    unsigned focusWait_ = 0;  // GLib source: the deadline for the daemon's focus-in
    unsigned gap_ = 0;        // GLib source: the end of the pause after a commit
    unsigned handBack_ = 0;   // GLib source: the pause in typing after which the name goes back
    unsigned comeBack_ = 0;   // GLib source: how long queued text waits for a daemon
};

}  // namespace qelvan::ibus
