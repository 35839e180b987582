#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "input/button.h"
#include "output/send_queue.h"
#include "output/target.h"

namespace qelvan {

// The composition board's text box, as the Send button uses it.
class ComposedText {
  public:
    virtual ~ComposedText() = default;
    virtual QString selectedText() const = 0;  // line breaks as "\n"
    virtual void removeSelectedText() = 0;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual void insertAtCursor(const QString& text) = 0;
    virtual void focus() = 0;
};

// The composition board's Send button. Left: the selection, or else the whole text, leaves
// the text box at the press and is pasted into the target through the clipboard, in the send
// queue's turn. Right: the last text sent goes back into the box, where it was.
class CompositionSend {
  public:
    CompositionSend(ComposedText& box, Target& target, SendQueue& queue,
                    std::function<void(const QString&)> toClipboard, std::function<bool()> stopped)
        : box_(box),
          target_(target),
          queue_(queue),
          toClipboard_(std::move(toClipboard)),
          stopped_(std::move(stopped)) {}

    void buttonDown(Button button);

  private:
    void send();
    void putBack();

    enum class Taken { WholeText, Selection };
    struct Sent {
        QString text;
        Taken from;
    };

    ComposedText& box_;
    Target& target_;
    SendQueue& queue_;
    std::function<void(const QString&)> toClipboard_;
    std::function<bool()> stopped_;
    // The text sent last, until the right button puts it back; an empty box sends it again.
    std::optional<Sent> sent_;
};

}  // namespace qelvan
