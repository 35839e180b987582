#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <optional>

#include "data/boards.h"
#include "data/palette.h"
#include "input/button.h"

class QPainter;
class QWidget;

namespace qelvan {

Button buttonOf(Qt::MouseButton button);
QColor colourOf(Colour colour);

// The pointer's shape over a window or a control; Window: the window's own.
enum class PointerShape { Window, Arrow, SizeAll, IBeam, WindowIcon, Send };

// A button of the keyboard, drawn on its window's surface rather than being a widget of its
// own (a window holds about 180 of them): a caption (or a picture) on a back colour, at a place
// in the window. The window finds the control under the pointer and reports what happens to
// it. Captions follow the access-key convention: "&&" shows "&".
class ControlButton {
  public:
    enum class Face { Graphical, Standard };
    // surface: the window it is drawn on, which is repainted where the control changes; none
    // for a control drawn only by grab().
    explicit ControlButton(QWidget* surface, Face face = Face::Graphical);

    // Captions are drawn whole up to this many characters; a longer one (a 10 MB line of a
    // table) is drawn as its first kLongestCaption characters, far more than any button shows.
    static constexpr qsizetype kLongestCaption = 1000;

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The text drawn: the caption, cut as above.
    QString shownCaption() const { return shown_; }
    Colour backColour() const { return backColour_; }
    void setBackColour(Colour colour);
    // The caption's colour on the drawn face (the standard face takes the window's).
    Colour textColour() const { return textColour_; }
    void setColours(Swatch swatch);
    // Where the edges, the marks and the dwell bar take their colours.
    void setPalette(const Palette& palette);
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    double fontSize() const { return font_.pointSizeF(); }
    void setFontSize(double points);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // A dwell click filling up: 0 to 1 of the bar along the bottom edge; none hides it.
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return progress_; }
    // A mark in the top right corner (the right-click mode of dwell clicking on the title).
    void setMark(const QString& mark);
    // Held down by the left button: drawn pressed in.
    void setHeld(bool held);
    bool held() const { return held_; }
    // Picked out by switch scanning: a frame that shows beside every band colour.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    // The pointer is over it (the standard face's look for it).
    void setUnderMouse(bool under) { underMouse_ = under; }

    // What assistive technology calls it where its caption is not read as meant (Ⅰ is read
    // "I"); none: the caption.
    QString spokenName() const { return spokenName_; }
    void setSpokenName(const QString& name);

    // A toggle: whether it is switched on (none: no toggle).
    std::optional<bool> checked() const { return checked_; }
    void setChecked(bool checked);

    QString toolTip() const { return toolTip_; }
    void setToolTip(const QString& tip) { toolTip_ = tip; }
    PointerShape pointer() const { return pointer_; }
    void setPointer(PointerShape shape) { pointer_ = shape; }

    // Place and size in the window's logical pixels.
    const QRect& geometry() const { return geometry_; }
    void setGeometry(const QRect& geometry);
    QPoint pos() const { return geometry_.topLeft(); }
    int x() const { return geometry_.x(); }
    int y() const { return geometry_.y(); }
    int width() const { return geometry_.width(); }
    int height() const { return geometry_.height(); }
    QRect rect() const { return QRect(QPoint(), geometry_.size()); }
    QWidget* surface() const { return surface_; }

    // Draws the control at its place; the painter is on the window.
    void paint(QPainter& p) const;
    // The control alone, as it is drawn.
    QPixmap grab() const;
    // Asks the window to draw the control again.
    void update() const;

  private:
    QWidget* surface_;
    Face face_;
    QRect geometry_;
    QFont font_;
    QString caption_;
    QString shown_;
    Colour backColour_ = 0xE0E0E0;
    Colour textColour_ = 0x000000;
    const Palette* palette_ = &paletteOf(Theme::Normal);
    QPixmap picture_;
    bool held_ = false;
    bool highlighted_ = false;
    bool underMouse_ = false;
    std::optional<double> progress_;
    QString mark_;
    QString spokenName_;
    std::optional<bool> checked_;
    QString toolTip_;
    PointerShape pointer_ = PointerShape::Window;
};

}  // namespace qelvan
