#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/boards.h"
#include "input/button.h"

namespace qelvan {

Button buttonOf(Qt::MouseButton button);

// A button of the keyboard: a caption (or a picture) on a back colour. It reports every
// pointer movement over it, mouse-down and mouse-up with their button code, and clicks, and it
// never takes the keyboard focus. Captions follow the access-key convention: "&&" shows "&".
class ControlButton : public QWidget {
    Q_OBJECT
  public:
    enum class Face { Graphical, Standard };
    explicit ControlButton(QWidget* parent, Face face = Face::Graphical);

    // Captions are drawn whole up to this many characters; a longer one (a 10 MB line of a
    // table) is drawn as its first kLongestCaption characters, far more than any button shows.
    static constexpr qsizetype kLongestCaption = 1000;

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The text drawn: the caption, cut as above.
    QString shownCaption() const { return shown_; }
    Colour backColour() const { return backColour_; }
    void setBackColour(Colour colour);
    double fontSize() const { return font().pointSizeF(); }
    void setFontSize(double points);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // A dwell click filling up: 0 to 1 of the bar along the bottom edge; none hides it.
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return progress_; }
    // A mark in the top right corner (the right-click mode of dwell clicking on the title).
    void setMark(const QString& mark);

  signals:
    void mouseDown(Button button);
    void mouseUp(Button button);
    void mouseMoved(QPoint globalPosition);
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    Face face_;
    QString caption_;
    QString shown_;
    Colour backColour_ = 0xE0E0E0;
    QPixmap picture_;
    bool held_ = false;
    std::optional<double> progress_;
    QString mark_;
};

}  // namespace qelvan
