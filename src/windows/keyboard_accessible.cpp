#include "windows/keyboard_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "data/table_data.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

// What the single controls are called where their caption does not say it.
QString baseName(ControlId id, bool composition) {
    switch (id) {
        case ControlId::Title:
            return QStringLiteral("提示欄");  // what it shows changes at every hover
        case ControlId::Esc:
            return QStringLiteral("Esc");
        case ControlId::Backspace:
            return QStringLiteral("退格");
        case ControlId::Delete:
            return QStringLiteral("刪除");
        case ControlId::LevelToggle:
            return QStringLiteral("字級");
        case ControlId::SchemeToggle:
            return QStringLiteral("字盤");
        case ControlId::TabOrSend:
            return composition ? QStringLiteral("發送") : QStringLiteral("Tab");
        case ControlId::Space:
            return QStringLiteral("空格");
        case ControlId::Enter:
            return QStringLiteral("Enter");
        case ControlId::ArrowLeft:
            return QStringLiteral("←");
        case ControlId::ArrowRight:
            return QStringLiteral("→");
        case ControlId::ArrowUp:
            return QStringLiteral("↑");
        case ControlId::ArrowDown:
            return QStringLiteral("↓");
        case ControlId::Minimise:
            return QStringLiteral("最小化");
        case ControlId::Close:
            return QStringLiteral("關閉");
    }
    return {};
}

// A caption as it is shown: "&&" is "&", a single "&" marks an access key and is not shown.
QString shownText(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// A letter of a syllable's spelling: Latin (pinyin, Jyutping) or Bopomofo with its tones.
bool isSpellingLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= 0x3105 && u <= 0x312F) ||
           (u >= 0x31A0 && u <= 0x31BF) || u == u'˙' || u == u'ˊ' || u == u'ˇ' || u == u'ˋ';
}

// A phonetic key's caption is cut to four characters and abbreviated (zhoN: zhong, Cuan:
// chuan, ji+: a later part of ji); its hint lists the syllables it holds in full, the first
// with its part where a syllable fills several keys (ji(2/3)). Such a key is called by that
// first syllable as the hint spells it. Other keys (標點, 人3, a-z) are called by their caption.
QString spokenKeyName(const QString& caption, const QString& hint) {
    const QString shown = shownText(caption);
    static const QRegularExpression firstSyllable(
        QStringLiteral("^(\\S+?)(\\(\\d+/\\d+\\))?(\\s|$)"));
    const QRegularExpressionMatch first = firstSyllable.match(hint);
    auto spelled = [](QStringView text, bool abbreviated) {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [&](QChar c) {
            return isSpellingLetter(c) || (abbreviated && c == QLatin1Char('+'));
        });
    };
    if (!first.hasMatch() || !spelled(shown, true) || !spelled(first.capturedView(1), false))
        return shown;
    return first.captured(1) + first.captured(2);
}

// What a control is called, read aloud by a screen reader and by auditory scanning.
QString controlName(const KeyboardWindow& window, const KeyboardWindow::Placed& placed) {
    const ControlRef ref = placed.ref;
    const ControlButton& control = *placed.control;
    switch (ref.kind) {
        case ControlRef::Kind::Cell:
            return control.caption();  // the text it types
        case ControlRef::Kind::Key:
            return spokenKeyName(control.caption(), window.hintOf(ref));
        case ControlRef::Kind::Single:
            break;
    }
    if (!control.spokenName().isEmpty()) return control.spokenName();
    return baseName(ref.id(), window.isComposition());
}

constexpr int kGridColumns = 6;
constexpr int kGridRows = kCellCount / kGridColumns;

class WindowAccessible;
WindowAccessible* madeFor(const KeyboardWindow* window);
WindowAccessible* windowAccessible(KeyboardWindow* window);
QAccessibleInterface* gridOf(KeyboardWindow* window);

// One drawn control of a keyboard window; a cell is a cell of the grid's table too.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleTableCellInterface {
  public:
    ControlAccessible(KeyboardWindow* window, int index) : window_(window), index_(index) {}

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return window_ ? window_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        if (!window_) return nullptr;
        if (isCell()) return gridOf(window_.data());
        return QAccessible::queryAccessibleInterface(window_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!window_) return {};
        switch (t) {
            case QAccessible::Name:
                return name();
            case QAccessible::Description:
            case QAccessible::Help:
                return description();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Where it is on the screen.
    QRect rect() const override {
        if (!window_ || !window_->isVisible()) return {};
        const QRect g = placed().control->geometry();
        return g.translated(window_->cornerOnScreen());
    }
    QAccessible::Role role() const override {
        if (!window_) return QAccessible::NoRole;
        return isTitle() ? QAccessible::StaticText : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!window_ || !window_->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
            return s;
        }
        const ControlButton* c = placed().control;
        s.selectable = !isTitle();
        s.selected = c->highlighted();
        s.pressed = c->held();
        if (const std::optional<bool> on = c->checked()) {
            s.checkable = true;
            s.checked = *on;
        }
        // An empty cell types nothing: it is left out, as a gap in the grid.
        if (placed().ref.kind == ControlRef::Kind::Cell && c->caption().isEmpty())
            s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TableCellInterface && isCell())
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // Its place in the grid's table: cells are numbered along the rows.
    bool isSelected() const override { return window_ && placed().control->highlighted(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return placed().ref.index % kGridColumns; }
    int rowIndex() const override { return placed().ref.index / kGridColumns; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override {
        return window_ ? gridOf(window_.data()) : nullptr;
    }

    QStringList actionNames() const override {
        if (!window_ || isTitle()) return {};
        return {pressAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // A click, after the request has been answered: a pick pauses before it types.
    void doAction(const QString& action) override {
        if (!window_ || isTitle() || action != pressAction()) return;
        QPointer<KeyboardWindow> window = window_;
        const ControlRef ref = placed().ref;
        QMetaObject::invokeMethod(
            window_.data(),
            [window, ref] {
                if (window) window->clickControl(ref);
            },
            Qt::QueuedConnection);
    }

  private:
    const KeyboardWindow::Placed& placed() const { return window_->controls()[index_]; }
    bool isCell() const { return window_ && placed().ref.kind == ControlRef::Kind::Cell; }
    bool isTitle() const {
        const ControlRef ref = placed().ref;
        return ref.kind == ControlRef::Kind::Single && ref.id() == ControlId::Title;
    }
    // An empty cell is called empty: a pointer there meets the cell (a screen reader reads it
    // for the place in the table), which with no name would be read as a bare button.
    QString name() const {
        if (isCell() && placed().control->caption().isEmpty()) return QStringLiteral("空");
        return controlName(*window_, placed());
    }
    // The hover hint; a key's with its place on the keyboard, 1 to 121, after it; the title's:
    // what it shows.
    QString description() const {
        if (isTitle()) return shownText(placed().control->caption());
        const ControlRef ref = placed().ref;
        const QString hint = window_->hintOf(ref);
        if (ref.kind != ControlRef::Kind::Key) return hint;
        const QString place = QStringLiteral("(鍵%1)").arg(ref.index + 1);
        return hint.isEmpty() ? place : hint + QLatin1Char(' ') + place;
    }

    QPointer<KeyboardWindow> window_;
    int index_;
};

// The 42 cells as one table of 6 columns and 7 rows, so that they are read with their row and
// column, and a client can tell where a cell stands among the others.
class GridAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
  public:
    explicit GridAccessible(KeyboardWindow* window) : window_(window) {}

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return window_ ? window_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    int childCount() const override { return window_ ? kCellCount : 0; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && window_ ? QStringLiteral("字格") : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!window_ || !window_->isVisible()) return {};
        QRect all;
        for (const KeyboardWindow::Placed& p : window_->controls())
            if (p.ref.kind == ControlRef::Kind::Cell) all |= p.control->geometry();
        return all.translated(window_->cornerOnScreen());
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!window_ || !window_->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns) return nullptr;
        return child(row * kGridColumns + column);
    }
    int columnCount() const override { return kGridColumns; }
    int rowCount() const override { return kGridRows; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    // A highlight is switch scanning's, not a selection the user makes here.
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    QPointer<KeyboardWindow> window_;
};

// The window, with its drawn controls before its widgets (the composition board's text box);
// the cells stand in the grid's table, which comes after the other drawn controls.
class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(KeyboardWindow* window)
        : QAccessibleWidget(window, QAccessible::Window), window_(window) {
        made().insert(window, this);
    }
    ~WindowAccessible() override {
        made().remove(window_);
        for (QAccessible::Id id : ids_)
            if (id) QAccessible::deleteAccessibleInterface(id);
        if (gridId_) QAccessible::deleteAccessibleInterface(gridId_);
    }
    static QHash<const KeyboardWindow*, WindowAccessible*>& made() {
        static QHash<const KeyboardWindow*, WindowAccessible*> windows;
        return windows;
    }

    int childCount() const override {
        sortControls();
        return int(children_.size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        sortControls();
        if (index < 0) return nullptr;
        if (index < int(children_.size())) {
            const int p = children_[std::size_t(index)];
            return p == kGrid ? grid() : control(p);
        }
        return QAccessibleWidget::child(index - int(children_.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        sortControls();
        if (child && !child->object()) {
            const QAccessible::Id id =
                QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
            for (std::size_t i = 0; i < children_.size(); ++i) {
                const int p = children_[i];
                if (p == kGrid ? gridId_ && id == gridId_
                               : p < int(ids_.size()) && ids_[std::size_t(p)] == id)
                    return int(i);
            }
            return -1;
        }
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? i : i + int(children_.size());
    }
    // A hidden window has nothing under the pointer: the window shown in its place has.
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!window_->isVisible()) return nullptr;
        const QPoint local = QPoint(x, y) - window_->cornerOnScreen();
        if (window_->textBox() && window_->textBox()->geometry().contains(local))
            return QAccessibleWidget::childAt(x, y);
        if (const KeyboardWindow::Placed* p = window_->controlAt(local)) {
            if (p->ref.kind == ControlRef::Kind::Cell) return grid();
            return control(int(p - window_->controls().data()));
        }
        return QAccessibleWidget::childAt(x, y);
    }
    QRect rect() const override {
        if (!window_->isVisible()) return {};
        return QRect(window_->cornerOnScreen(), window_->size());
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return window_->windowTitle();
        return QAccessibleWidget::text(t);
    }

    // The interface of the control at this place of the window's controls, made if it was not.
    QAccessibleInterface* control(int placedIndex) const {
        // Controls are added while the window is built, and may be asked for meanwhile.
        if (ids_.size() < window_->controls().size()) ids_.resize(window_->controls().size(), 0);
        QAccessible::Id& id = ids_[std::size_t(placedIndex)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new ControlAccessible(window_, placedIndex));
        return QAccessible::accessibleInterface(id);
    }
    QAccessibleInterface* cell(int index) const {
        sortControls();
        if (index < 0 || index >= int(cells_.size()) || cells_[std::size_t(index)] < 0)
            return nullptr;
        return control(cells_[std::size_t(index)]);
    }
    QAccessibleInterface* grid() const {
        if (!gridId_)
            gridId_ = QAccessible::registerAccessibleInterface(new GridAccessible(window_));
        return QAccessible::accessibleInterface(gridId_);
    }
    int indexOfCell(const QAccessibleInterface* child) const {
        sortControls();
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const int p = cells_[i];
            if (p >= 0 && p < int(ids_.size()) && ids_[std::size_t(p)] == id) return int(i);
        }
        return -1;
    }

    // The interface of the control, made if it was not yet.
    QAccessibleInterface* childOf(const ControlButton& control) const {
        const int p = placedIndexOf(control);
        return p < 0 ? nullptr : this->control(p);
    }
    // A control called by a new name is another object to a client: one that kept what it
    // read of it reads it afresh, and a screen reader's mouse review, which says nothing again
    // for the object it said last, says the toggle's new name when the pointer moves on it.
    // (The title keeps its name.)
    void renew(const ControlButton& control) {
        const int p = placedIndexOf(control);
        if (p < 0 || std::size_t(p) >= ids_.size() || !ids_[std::size_t(p)]) return;
        const ControlRef ref = window_->controls()[std::size_t(p)].ref;
        if (ref.kind == ControlRef::Kind::Single && control.spokenName().isEmpty()) return;
        QAccessible::deleteAccessibleInterface(ids_[std::size_t(p)]);
        ids_[std::size_t(p)] = 0;
    }

  private:
    static constexpr int kGrid = -1;  // the grid's place among the window's children
    int placedIndexOf(const ControlButton& control) const {
        const auto& controls = window_->controls();
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].control == &control) return int(i);
        return -1;
    }
    // Which of the window's controls are children of the window, in the order they are drawn,
    // and which are cells of the grid, which stands where the first cell is drawn.
    void sortControls() const {
        const auto& controls = window_->controls();
        if (sorted_ == controls.size()) return;
        sorted_ = controls.size();
        children_.clear();
        cells_.assign(std::size_t(kCellCount), -1);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const ControlRef ref = controls[i].ref;
            if (ref.kind != ControlRef::Kind::Cell || ref.index < 0 || ref.index >= kCellCount) {
                children_.push_back(int(i));
                continue;
            }
            if (std::find(children_.begin(), children_.end(), kGrid) == children_.end())
                children_.push_back(kGrid);
            cells_[std::size_t(ref.index)] = int(i);
        }
    }

    KeyboardWindow* window_;
    mutable std::vector<QAccessible::Id> ids_;
    mutable QAccessible::Id gridId_ = 0;
    mutable std::size_t sorted_ = std::size_t(-1);
    mutable std::vector<int> children_;  // places among the controls, or kGrid
    mutable std::vector<int> cells_;
};

WindowAccessible* madeFor(const KeyboardWindow* window) {
    return WindowAccessible::made().value(window, nullptr);
}

QAccessibleInterface* GridAccessible::child(int index) const {
    if (!window_) return nullptr;
    WindowAccessible* w = windowAccessible(window_.data());
    return w ? w->cell(index) : nullptr;
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!window_ || !child) return -1;
    WindowAccessible* w = windowAccessible(window_.data());
    return w ? w->indexOfCell(child) : -1;
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
    if (!window_ || !window_->isVisible()) return nullptr;
    const QPoint local = QPoint(x, y) - window_->cornerOnScreen();
    const KeyboardWindow::Placed* p = window_->controlAt(local);
    if (!p || p->ref.kind != ControlRef::Kind::Cell) return nullptr;
    return child(p->ref.index);
}

QAccessibleInterface* keyboardWindowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("qelvan::KeyboardWindow") && object && object->isWidgetType())
        return new WindowAccessible(static_cast<KeyboardWindow*>(object));
    return nullptr;
}

// The window's interface, always one of ours: one the toolkit made and cached for the window
// before the factory could answer (Qt 6.8 makes one while a window is being built) is
// dropped, and the next query makes ours.
WindowAccessible* windowAccessible(KeyboardWindow* window) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
    if (auto* ours = dynamic_cast<WindowAccessible*>(made)) return ours;
    if (made) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(window));
}

QAccessibleInterface* gridOf(KeyboardWindow* window) {
    WindowAccessible* w = windowAccessible(window);
    return w ? w->grid() : nullptr;
}

bool isCellOrKey(const KeyboardWindow& window, const ControlButton& control) {
    for (const KeyboardWindow::Placed& p : window.controls())
        if (p.control == &control) return p.ref.kind != ControlRef::Kind::Single;
    return false;
}

QAccessibleInterface* childFor(QWidget* surface, const ControlButton& control) {
    auto* window = qobject_cast<KeyboardWindow*>(surface);
    if (!window) return nullptr;
    WindowAccessible* accessible = windowAccessible(window);
    return accessible ? accessible->childOf(control) : nullptr;
}

}  // namespace

void installKeyboardAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(keyboardWindowFactory);
        return true;
    }();
    (void)installed;
}

void makeKeyboardAccessible(KeyboardWindow* window) {
    installKeyboardAccessibility();
    // Only where an interface was made already: none is made while no client listens.
    if (QAccessible::isActive()) windowAccessible(window);
}

QString spokenName(KeyboardWindow& window, DwellTarget target) {
    const ControlButton& control = window.controlOf(target);
    for (const KeyboardWindow::Placed& p : window.controls())
        if (p.control == &control) return controlName(window, p);
    return {};
}

void windowShown(KeyboardWindow* window) {
    // A client that met the window hidden keeps it as not visible: AT-SPI tells a window shown
    // again as "showing", never as "visible", and a screen reader looks only among windows
    // that are both. Shown, the window is a new object, and so is each of its controls.
    if (WindowAccessible* made = madeFor(window))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void controlNameChanged(QWidget* surface, const ControlButton& control) {
    auto* window = qobject_cast<KeyboardWindow*>(surface);
    // Only where an interface was made already: none is made while no client listens.
    if (WindowAccessible* made = madeFor(window)) made->renew(control);
    // A renamed cell or key tells nothing: a hover renames 42 cells, a board switch 121 keys,
    // and a screen reader would work through an event for each before it said the next thing.
    if (!window || isCellOrKey(*window, control) || !QAccessible::isActive()) return;
    if (QAccessibleInterface* child = childFor(surface, control)) {
        // The title keeps its name: what it shows is its description.
        QAccessibleEvent event(child, child->role() == QAccessible::StaticText
                                          ? QAccessible::DescriptionChanged
                                          : QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void controlChecked(QWidget* surface, const ControlButton& control) {
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* child = childFor(surface, control)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(child, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool announce(QWidget* surface, const QString& words) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!surface || words.isEmpty() || !QAccessible::isActive()) return false;
    QAccessibleAnnouncementEvent event(surface, words);
    // Said at once, cutting off what the reader was saying about the control before the click.
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
    return true;
#else
    (void)surface;
    (void)words;
    return false;
#endif
}

void controlSelected(QWidget* surface, const ControlButton& control, bool selected) {
    if (QAccessibleInterface* child = childFor(surface, control)) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(child, changed);
        QAccessible::updateAccessibility(&event);
        // AT-SPI's "state-changed:selected" comes from the selection events.
        QAccessibleEvent selection(
            child, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&selection);
    }
}

}  // namespace qelvan
