#pragma once

#include <QLabel>
#include <QRect>
#include <QWidget>

#include "platform/desktop.h"

namespace qelvan {

// Where a notice of this size goes on the screen's free area: at its top or its bottom edge,
// whichever keeps it off the keyboard (avoid), so that it covers none of the keys and cells.
QRect noticePlace(QSize size, const QRect& screen, const QRect& avoid);

// The keyboard's own notice: a small window that stays on top but never takes the focus, so
// that the application typed into keeps it and picks go on arriving while it stands. Notices
// that come while it shows are added below the first. A click on it closes it.
class NoticeWindow : public QWidget {
  public:
    explicit NoticeWindow(Desktop& desktop);

    // Shows the notice, on the screen of avoid, off it.
    void tell(const QString& notice, const QRect& avoid);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QLabel* text_;
};

}  // namespace qelvan
