#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QImage>
#include <cmath>
#include <functional>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

void writeTables(TestKeyboard& kb) {
    kb.write("a1.txt", boardLines({{0, "a&&b"}, {10, "zhong"}, {30, "ren"}}));
    kb.write("a2.txt", boardLines({{10, "中天文"}, {30, "人大"}}));
    kb.write("wtt.txt", {"中國", "中華民國"});
    kb.write("wttp.txt", {"中ㄓㄨㄥ"});
    kb.write("a3.txt", boardLines({{0, "a&&b"}, {10, "zhon"}, {30, "ren"}}));
}

// The tables the keyboard comes with.
void copyBundledTables(TestKeyboard& kb) {
    const QDir bundled(qEnvironmentVariable("QELVAN_SOURCE_DIR") + "/tables");
    for (const QString& name : bundled.entryList({"*.txt"}, QDir::Files))
        QFile::copy(bundled.filePath(name), kb.dir.filePath(name));
}

QAccessibleInterface* accessibleOf(KeyboardWindow& w) {
    return QAccessible::queryAccessibleInterface(&w);
}

// Everything under the window, the cells in the grid's table included.
std::vector<QAccessibleInterface*> descendantsOf(KeyboardWindow& w) {
    std::vector<QAccessibleInterface*> out;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            EXPECT_EQ(child->parent(), node);
            EXPECT_EQ(node->indexOfChild(child), i);
            out.push_back(child);
            walk(child);
        }
    };
    walk(accessibleOf(w));
    return out;
}

// What stands under the middle of a control, found as AT-SPI finds it: from the window down
// to the innermost child at that point.
QAccessibleInterface* childOf(KeyboardWindow& w, const ControlButton& control) {
    const QPoint middle = w.mapToGlobal(control.geometry().center());
    QAccessibleInterface* found = accessibleOf(w)->childAt(middle.x(), middle.y());
    while (found)
        if (QAccessibleInterface* inner = found->childAt(middle.x(), middle.y()))
            found = inner;
        else
            break;
    return found;
}

// WCAG contrast between two colours.
double luminance(QColor c) {
    auto channel = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// A screen reader finds every control of both windows by its name and role, where it is.
TEST(Accessibility, EveryControlHasANameARoleAndItsPlaceOnTheScreen) {
    TestKeyboard kb;
    writeTables(kb);
    ASSERT_TRUE(kb.start());
    for (KeyboardWindow* w : {&kb.direct(), &kb.board()}) {
        w->move(310 + (w->isComposition() ? 7 : 0), 420);
        w->show();
        hover(w->key(10));  // the grid shows 中天文
        for (int k = 0; k < kKeyCount; ++k) {
            QAccessibleInterface* key = childOf(*w, w->key(k));
            ASSERT_TRUE(key) << k;
            const QString caption = QString(w->key(k).caption()).replace("&&", "&");
            EXPECT_TRUE(key->text(QAccessible::Name).startsWith(caption)) << k;
            EXPECT_EQ(key->role(), QAccessible::Button) << k;
            EXPECT_EQ(key->rect(),
                      QRect(w->mapToGlobal(w->key(k).pos()), w->key(k).geometry().size()))
                << k;
        }
        EXPECT_EQ(childOf(*w, w->key(0))->text(QAccessible::Name).left(3), "a&b");
        for (int c = 0; c < kCellCount; ++c) {
            QAccessibleInterface* cell = childOf(*w, w->cell(c));
            ASSERT_TRUE(cell) << c;
            // An empty cell is called empty, never a button without a name.
            const QString caption = w->cell(c).caption();
            EXPECT_EQ(cell->text(QAccessible::Name), caption.isEmpty() ? "空" : caption) << c;
            EXPECT_EQ(cell->rect().topLeft(), w->mapToGlobal(w->cell(c).pos())) << c;
        }
        EXPECT_EQ(childOf(*w, w->cell(0))->text(QAccessible::Name), "中");
        // An empty cell types nothing, and is left out as a gap in the grid.
        int empty = 0;
        for (int c = 0; c < kCellCount; ++c) {
            empty += w->cell(c).caption().isEmpty();
            EXPECT_EQ(bool(childOf(*w, w->cell(c))->state().invisible),
                      w->cell(c).caption().isEmpty())
                << c;
        }
        EXPECT_GT(empty, 0);
        EXPECT_LT(empty, kCellCount);
        // The hover hints: a cell's hint, a key's group title, a control's tip (with the hint
        // list read, as it is once the window has been drawn).
        kb.model(*w);
        EXPECT_EQ(childOf(*w, w->cell(0))->text(QAccessible::Description), "ㄓㄨㄥ");
        EXPECT_EQ(childOf(*w, w->key(10))->text(QAccessible::Description),
                  kb.model(*w).boardTables().titles[10] + " (鍵11)");
        EXPECT_EQ(childOf(*w, *w->control(ControlId::Delete))->text(QAccessible::Description),
                  "→刪除");

        QStringList names;
        for (QAccessibleInterface* child : descendantsOf(*w)) {
            names << child->text(QAccessible::Name);
            if (child->role() == QAccessible::Button) {
                EXPECT_TRUE(child->actionInterface())
                    << child->text(QAccessible::Name).toStdString();
            }
        }
        for (const char* name : {"Esc", "退格", "刪除", "一級", "部首", "空格", "Enter", "←", "→",
                                 "↑", "↓", "最小化", "關閉"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(names.contains(w->isComposition() ? "發送" : "Tab"));
        QAccessibleInterface* title = childOf(*w, w->title());
        EXPECT_EQ(title->role(), QAccessible::StaticText);
        // The title keeps its name while what it shows changes with every hover.
        EXPECT_EQ(title->text(QAccessible::Name), "提示欄");
        EXPECT_EQ(title->text(QAccessible::Description), w->title().caption());
        hover(w->cell(0));
        EXPECT_EQ(title->text(QAccessible::Name), "提示欄");
        EXPECT_EQ(title->text(QAccessible::Description), w->title().caption());
        EXPECT_GE(int(names.size()), kKeyCount + kCellCount + 15);
    }
}

// The two windows stand in the same place, one shown and one hidden: each has a title of its
// own, and only the shown one has a place on the screen and controls under the pointer.
TEST(Accessibility, OnlyTheShownWindowIsUnderThePointer) {
    TestKeyboard kb;
    writeTables(kb);
    ASSERT_TRUE(kb.start());
    KeyboardWindow& direct = kb.direct();
    KeyboardWindow& board = kb.board();
    EXPECT_NE(direct.windowTitle(), board.windowTitle());
    for (KeyboardWindow* w : {&direct, &board})
        EXPECT_EQ(accessibleOf(*w)->text(QAccessible::Name), w->windowTitle());
    EXPECT_EQ(board.windowTitle(), "Qelvan 寫字板");
    for (KeyboardWindow* shown : {&direct, &board}) {
        KeyboardWindow* hidden = shown == &direct ? &board : &direct;
        hidden->hide();
        shown->show();
        for (KeyboardWindow* w : {shown, hidden}) {
            w->move(300, 400);
            const bool visible = w == shown;
            const std::string what = w->windowTitle().toStdString();
            QAccessibleInterface* window = accessibleOf(*w);
            EXPECT_EQ(window->rect(),
                      visible ? QRect(w->mapToGlobal(QPoint()), w->size()) : QRect())
                << what;
            const QPoint middle = w->mapToGlobal(w->key(10).geometry().center());
            QAccessibleInterface* key = window->childAt(middle.x(), middle.y());
            EXPECT_EQ(key != nullptr, visible) << what;
            QAccessibleInterface* child = window->child(0);
            ASSERT_TRUE(child) << what;
            EXPECT_EQ(child->state().invisible, !visible) << what;
            EXPECT_EQ(child->rect().isEmpty(), !visible) << what;
        }
    }
}

// The cells stand in a table of six columns and seven rows, numbered along the rows. A cell or a
// key that shows something new is a new object to a client, so that one that kept what it read
// of the old one cannot read it again; nothing is told for each renamed one.
TEST(Accessibility, TheCellsAreATableAndARenamedCellIsANewObject) {
    TestKeyboard kb;
    writeTables(kb);
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    w.show();
    hover(w.key(10));  // 中天文
    QAccessibleInterface* grid = childOf(w, w.cell(0))->parent();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->parent(), accessibleOf(w));
    EXPECT_EQ(grid->childCount(), kCellCount);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 7);
    EXPECT_EQ(table->columnCount(), 6);
    for (int c = 0; c < kCellCount; ++c) {
        QAccessibleInterface* cell = childOf(w, w.cell(c));
        ASSERT_TRUE(cell) << c;
        EXPECT_EQ(cell->parent(), grid) << c;
        EXPECT_EQ(table->cellAt(c / 6, c % 6), cell) << c;
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_TRUE(place) << c;
        EXPECT_EQ(place->rowIndex(), c / 6) << c;
        EXPECT_EQ(place->columnIndex(), c % 6) << c;
        EXPECT_EQ(place->table(), grid) << c;
    }
    EXPECT_FALSE(childOf(w, w.key(10))->tableCellInterface());
    EXPECT_EQ(table->cellAt(7, 0), nullptr);

    struct Kept {
        QAccessible::Id id;
        QString name;
    };
    std::vector<Kept> kept;
    for (int c = 0; c < kCellCount; ++c) {
        QAccessibleInterface* cell = table->cellAt(c / 6, c % 6);
        kept.push_back({QAccessible::uniqueId(cell), cell->text(QAccessible::Name)});
    }
    const QAccessible::Id keyId = QAccessible::uniqueId(childOf(w, w.key(10)));
    hover(w.key(30));  // 人大: the first cells change, the empty ones stay empty
    for (int c = 0; c < kCellCount; ++c) {
        QAccessibleInterface* cell = table->cellAt(c / 6, c % 6);
        const QString name = cell->text(QAccessible::Name);
        EXPECT_EQ(name, w.cell(c).caption().isEmpty() ? "空" : w.cell(c).caption()) << c;
        if (name == kept[std::size_t(c)].name) {
            EXPECT_EQ(QAccessible::uniqueId(cell), kept[std::size_t(c)].id) << c;
        } else {
            EXPECT_NE(QAccessible::uniqueId(cell), kept[std::size_t(c)].id) << c;
            EXPECT_EQ(QAccessible::accessibleInterface(kept[std::size_t(c)].id), nullptr) << c;
        }
    }
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), "人");
    EXPECT_EQ(QAccessible::uniqueId(childOf(w, w.key(10))), keyId);

    // A board switch renames the keys: the same holds for them.
    std::vector<Kept> keys;
    for (int k = 0; k < kKeyCount; ++k)
        keys.push_back({QAccessible::uniqueId(childOf(w, w.key(k))), w.key(k).caption()});
    click(*w.control(ControlId::SchemeToggle));
    int renamed = 0;
    for (int k = 0; k < kKeyCount; ++k) {
        QAccessibleInterface* key = childOf(w, w.key(k));
        const Kept& before = keys[std::size_t(k)];
        const bool same = w.key(k).caption() == before.name;
        renamed += !same;
        EXPECT_EQ(QAccessible::uniqueId(key) == before.id, same) << k;
        if (!same) {
            EXPECT_EQ(QAccessible::accessibleInterface(before.id), nullptr) << k;
        }
    }
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, kKeyCount);
}

// A key is called by what it holds, spelled out where its caption is cut or abbreviated (the
// hint spells the syllables out); its place on the keyboard is in its description.
TEST(Accessibility, KeysAreCalledByWhatTheyHoldSpelledOut) {
    struct Case {
        int key;
        const char* caption;
        const char* hint;
        const char* name;
    };
    const Case cases[] = {
        {10, "zhoN", "zhong zhou zhu", "zhong"},
        {11, "Cuan", "chuan chuang chui", "chuan"},
        {12, "ji+", "ji(2/3) ㄐㄧ", "ji(2/3)"},
        {13, "ㄓ+", "ㄓ(2/2) zhi ㄓㄚ", "ㄓ(2/2)"},
        {14, "ngaa", "ngaak - ngoi", "ngaak"},
        {15, "ba", "ba ㄅㄚ bai ㄅㄞ", "ba"},
        {16, "標點", "標點符號", "標點"},
        {17, "a-z", "半形英文小寫、數字", "a-z"},
        {18, "人3", "人部（單人旁） 3-5畫", "人3"},
        {19, "ren", "", "ren"},
        {20, "a&&b", "ab", "a&b"},
    };
    TestKeyboard kb;
    QMap<int, QString> captions, hints;
    for (const Case& c : cases) {
        captions.insert(c.key, QString::fromUtf8(c.caption));
        hints.insert(c.key, QString::fromUtf8(c.hint));
    }
    kb.write("a1.txt", boardLines(hints));
    kb.write("a3.txt", boardLines(captions));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    w.show();
    for (const Case& c : cases) {
        QAccessibleInterface* key = childOf(w, w.key(c.key));
        ASSERT_TRUE(key) << c.caption;
        EXPECT_EQ(key->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.caption;
        const QString place = QString("(鍵%1)").arg(c.key + 1);
        EXPECT_EQ(key->text(QAccessible::Description),
                  *c.hint ? QString::fromUtf8(c.hint) + " " + place : place)
            << c.caption;
    }
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_FALSE(childOf(w, w.key(k))->text(QAccessible::Name).contains("鍵")) << k;
}

// The toggles are called by words that are read as meant: the level by its number in full (its
// numeral Ⅰ is read "I"), the scheme by the full name of the boards a click switches to.
TEST(Accessibility, TheTogglesAreCalledByWords) {
    struct Case {
        QStringList captions;  // the first phonetic board's
        const char* phonetic;
    };
    const Case cases[] = {
        {{"ba", "zhaN"}, "拼音"},
        {{"ㄅㄚ", "ㄓ+"}, "注音"},
        {{"baa", "gwoN"}, "粵拼"},
    };
    for (const Case& c : cases) {
        TestKeyboard kb;
        QMap<int, QString> lines{{0, "符號"}};
        for (int i = 0; i < c.captions.size(); ++i) lines.insert(i + 1, c.captions[i]);
        kb.write("a3.txt", boardLines(lines));
        ASSERT_TRUE(kb.start());
        KeyboardWindow& w = kb.direct();
        w.show();
        ControlButton& level = *w.control(ControlId::LevelToggle);
        ControlButton& scheme = *w.control(ControlId::SchemeToggle);
        auto nameOf = [&](ControlButton& control) {
            return childOf(w, control)->text(QAccessible::Name);
        };
        const std::string what = c.phonetic;
        // Toggle buttons: switched on at level two and on the radical boards.
        auto checkedOf = [&](ControlButton& control) {
            const QAccessible::State state = childOf(w, control)->state();
            EXPECT_TRUE(state.checkable);
            return bool(state.checked);
        };
        EXPECT_EQ(nameOf(level), "一級") << what;
        EXPECT_EQ(nameOf(scheme), "部首") << what;
        EXPECT_FALSE(checkedOf(level)) << what;
        EXPECT_FALSE(checkedOf(scheme)) << what;
        const QAccessible::Id levelBefore = QAccessible::uniqueId(childOf(w, level));
        click(level);
        click(scheme);
        // Called by a new name, a new object: a screen reader says it when the pointer moves.
        EXPECT_NE(QAccessible::uniqueId(childOf(w, level)), levelBefore) << what;
        EXPECT_EQ(nameOf(level), "二級") << what;
        EXPECT_EQ(nameOf(scheme), QString::fromUtf8(c.phonetic)) << what;
        EXPECT_TRUE(checkedOf(level)) << what;
        EXPECT_TRUE(checkedOf(scheme)) << what;
        EXPECT_TRUE(childOf(w, scheme)
                        ->text(QAccessible::Description)
                        .startsWith(QString::fromUtf8(c.phonetic)))
            << what;
    }
}

// The press action does what the pointer coming onto the control and a left click on it do.
TEST(Accessibility, ThePressActionDoesWhatAClickDoes) {
    struct Case {
        const char* what;
        std::function<ControlButton&(KeyboardWindow&)> control;
    };
    const Case cases[] = {
        {"a cell", [](KeyboardWindow& w) -> ControlButton& { return w.cell(0); }},
        {"a phrase tail", [](KeyboardWindow& w) -> ControlButton& { return w.cell(1); }},
        {"a key", [](KeyboardWindow& w) -> ControlButton& { return w.key(30); }},
        {"Space", [](KeyboardWindow& w) -> ControlButton& { return *w.control(ControlId::Space); }},
        {"the level toggle",
         [](KeyboardWindow& w) -> ControlButton& { return *w.control(ControlId::LevelToggle); }},
    };
    for (bool composition : {false, true}) {
        TestKeyboard clicked, acted;
        for (TestKeyboard* kb : {&clicked, &acted}) {
            writeTables(*kb);
            ASSERT_TRUE(kb->start());
            KeyboardWindow& w = composition ? kb->board() : kb->direct();
            w.show();
            kb->setTarget(w, 77);
            hover(w.key(10));
        }
        for (const Case& c : cases) {
            KeyboardWindow& cw = composition ? clicked.board() : clicked.direct();
            KeyboardWindow& aw = composition ? acted.board() : acted.direct();
            hover(c.control(cw));
            click(c.control(cw));
            QAccessibleInterface* child = childOf(aw, c.control(aw));
            ASSERT_TRUE(child) << c.what;
            ASSERT_TRUE(child->actionInterface()) << c.what;
            child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTest::qWait(200);  // the action comes after its request is answered; a pick pauses
            EXPECT_EQ(acted.sender->typedText(), clicked.sender->typedText()) << c.what;
            EXPECT_EQ(acted.captions(aw), clicked.captions(cw)) << c.what;
            EXPECT_EQ(acted.model(aw).level(), clicked.model(cw).level()) << c.what;
            EXPECT_EQ(acted.desktop->pointerMoves, clicked.desktop->pointerMoves) << c.what;
            EXPECT_EQ(acted.desktop->activations, clicked.desktop->activations) << c.what;
            if (composition) {
                EXPECT_EQ(aw.textBox()->toPlainText(), cw.textBox()->toPlainText()) << c.what;
            }
        }
        KeyboardWindow& aw = composition ? acted.board() : acted.direct();
        EXPECT_FALSE(composition ? aw.textBox()->toPlainText().isEmpty()
                                 : acted.sender->typedText().isEmpty());
    }
}

// Switch scanning's highlight: drawn plainly on whatever colour, and said to be "selected".
TEST(Accessibility, TheScanHighlightIsSeenAndSaidSelected) {
    TestKeyboard kb;
    copyBundledTables(kb);
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    // Keys of every band colour and the white of the key under the pointer, the title, a cell
    // and an edit key.
    std::vector<DwellTarget> targets;
    std::vector<ControlButton*> controls;
    for (int k = 0; k < kKeyCount; ++k) {
        const Colour band = w.key(k).backColour();
        if (std::none_of(controls.begin(), controls.end(),
                         [&](ControlButton* c) { return c->backColour() == band; })) {
            targets.push_back({DwellTarget::Kind::Key, k, false});
            controls.push_back(&w.key(k));
        }
    }
    ASSERT_GE(controls.size(), 2u);
    hover(w.key(10));  // white while the pointer is on it
    targets.push_back({DwellTarget::Kind::Key, 10, false});
    controls.push_back(&w.key(10));
    targets.push_back({DwellTarget::Kind::Title, 0, false});
    controls.push_back(&w.title());
    targets.push_back({DwellTarget::Kind::Cell, 5, false});
    controls.push_back(&w.cell(5));
    targets.push_back({DwellTarget::Kind::EditKey, int(EditKey::Space), false});
    controls.push_back(w.control(ControlId::Space));
    std::vector<QImage> before;
    for (ControlButton* c : controls) before.push_back(c->grab().toImage());

    for (double zoom : {1.0, 3.0}) {
        kb.app->setZoom(zoom);
        before.clear();
        for (ControlButton* c : controls) before.push_back(c->grab().toImage());
        w.showScanHighlight(targets);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QAccessibleInterface* child = childOf(w, *controls[i]);
            EXPECT_TRUE(child->state().selected) << i;
            const QImage after = controls[i]->grab().toImage();
            ASSERT_NE(after, before[i]) << i;
            // Along the edge the frame stands out from the control's own colour: the frame's
            // brighter or darker half has at least 3:1 against it.
            const QColor own = before[i].pixelColor(before[i].width() / 2, 3 * int(zoom));
            double best = 0;
            for (int y = 0; y < after.height() / 2; ++y)
                best = std::max(best, contrast(after.pixelColor(after.width() / 2, y), own));
            EXPECT_GE(best, 3.0) << i << " at " << zoom;
        }
        EXPECT_FALSE(childOf(w, w.cell(6))->state().selected);
        // Let go: drawn as before. (The change events are seen through AT-SPI in the desktop
        // test: the offscreen platform has no accessibility to send them to.)
        w.showScanHighlight({});
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i]->grab().toImage(), before[i]) << i;
            EXPECT_FALSE(childOf(w, *controls[i])->state().selected) << i;
        }
    }
}

// Where the toolkit made and cached a plain interface for a window before the keyboard's own
// could be made (Qt 6.8 does while the window is built), the keyboard's replaces it the first
// time a control changes: scanning never reads the toolkit's as its own, and clients find the
// controls.
TEST(Accessibility, AnInterfaceTheToolkitMadeFirstIsReplaced) {
    TestKeyboard kb;
    writeTables(kb);
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessibleOf(w)));
    QAccessible::registerAccessibleInterface(new QAccessibleWidget(&w, QAccessible::Window));
    ASSERT_EQ(accessibleOf(w)->childCount(), 0);

    w.showScanHighlight({{DwellTarget::Kind::Key, 10, false}});
    QAccessibleInterface* key = childOf(w, w.key(10));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->text(QAccessible::Name).startsWith(w.key(10).caption()));
    EXPECT_TRUE(key->state().selected);
    EXPECT_GT(accessibleOf(w)->childCount(), kKeyCount);
}
