/*
 * Builds the fixed layouts of the two keyboard windows, each once on the first call for it, and
 * returns references to them that stay valid until the program ends. Both start from the same list
 * of single controls, placed at a given top; the composition board then changes a few entries of
 * its own copy. Cells and keys are not listed here, since WindowLayout computes their places from
 * panelTop.
 */
#include "windows/window_layout.h"

namespace qelvan {
namespace {

using Face = ControlButton::Face;

// The controls of the direct window; the composition board moves them down and differs in
// the few places below.
std::vector<ControlSpec> directControls(int top) {
    const QString b = QStringLiteral("\n");
    // The values follow the field order of ControlSpec. From Esc to Close each control starts 15
    // twips, one logical pixel, before the previous one ends: Esc runs from 3240 to 3735 and
    // Backspace begins at 3720. Changing one width therefore means moving all that follow it. Esc
    // also shares its left edge, 3240, with the first column of keys.
    return {
        {ControlId::Title,
         120,
         top,
         2895,
         495,
         Face::Graphical,
         QStringLiteral("Qelvan·繁體版v2.0"),
         Picture::None,
         9,
         true,
         {},
         PointerShape::Arrow},
        {ControlId::Esc, 3240, top, 495, 255, Face::Standard, QStringLiteral("Esc"), Picture::None,
         9, false, QStringLiteral("清零") + b, PointerShape::Arrow},
        {ControlId::Backspace,
         3720,
         top,
         495,
         255,
         Face::Graphical,
         {},
         Picture::Backspace,
         9,
         false,
         QStringLiteral("退格←刪除") + b,
         PointerShape::Arrow},
        {ControlId::Delete,
         4200,
         top,
         495,
         255,
         Face::Graphical,
         {},
         Picture::Delete,
         9,
         false,
         QStringLiteral("→刪除"),
         PointerShape::Arrow},
        {ControlId::LevelToggle, 4680, top, 375, 255, Face::Standard, QStringLiteral("Ⅰ"),
         Picture::None, 9, false, QStringLiteral("一級、二級字盤轉換"), PointerShape::Arrow},
        {ControlId::SchemeToggle, 5040, top, 495, 255, Face::Standard, QStringLiteral("部"),
         Picture::None, 9, false, QStringLiteral("拼音、部首字盤轉換"), PointerShape::Arrow},
        {ControlId::TabOrSend,
         5520,
         top,
         615,
         255,
         Face::Graphical,
         {},
         Picture::Tab,
         10.5,
         false,
         QStringLiteral("Tab鍵(下一格)"),
         PointerShape::Arrow},
        {ControlId::Space, 6120, top, 495, 255, Face::Standard, QStringLiteral(" "), Picture::None,
         9, false, QStringLiteral("空格"), PointerShape::Arrow},
        {ControlId::Enter,
         6600,
         top,
         495,
         255,
         Face::Graphical,
         {},
         Picture::Enter,
         9,
         false,
         QStringLiteral("Enter鍵換行"),
         PointerShape::Arrow},
        {ControlId::ArrowLeft,
         7080,
         top,
         255,
         255,
         Face::Standard,
         QStringLiteral("←"),
         Picture::None,
         9,
         false,
         {},
         PointerShape::Arrow},
        {ControlId::ArrowRight,
         7320,
         top,
         255,
         255,
         Face::Standard,
         QStringLiteral("→"),
         Picture::None,
         9,
         false,
         {},
         PointerShape::Arrow},
        {ControlId::ArrowUp,
         7560,
         top,
         255,
         255,
         Face::Standard,
         QStringLiteral("↑"),
         Picture::None,
         9,
         false,
         {},
         PointerShape::Arrow},
        {ControlId::ArrowDown,
         7800,
         top,
         255,
         255,
         Face::Standard,
         QStringLiteral("↓"),
         Picture::None,
         9,
         false,
         {},
         PointerShape::Arrow},
        {ControlId::Minimise,
         8040,
         top,
         255,
         255,
         Face::Graphical,
         {},
         Picture::Minimise,
         6.75,
         false,
         QStringLiteral("最小化"),
         PointerShape::WindowIcon},
        {ControlId::Close,
         8280,
         top,
         255,
         255,
         Face::Graphical,
         {},
         Picture::Close,
         9,
         false,
         QStringLiteral("關閉"),
         PointerShape::Arrow},
    };
}

// Returns a reference into the list, so that the caller can change the entry in place. It holds
// only while no entries are added or removed.
ControlSpec& find(std::vector<ControlSpec>& controls, ControlId id) {
    for (ControlSpec& c : controls)
        if (c.id == id) return c;
    // Reached when no entry has this id: the caller then gets the first entry, the title. The list
    // must not be empty.
    return controls.front();
}

}  // namespace

const WindowLayout& directWindowLayout() {
    // The top is given twice, as panelTop and to directControls, and the two must agree: the grid
    // and keys follow the first, the single controls the second. With 120 the edit keys end at 375
    // and the keys start at 480. The window is 575 x 213 logical pixels, a little less than its
    // background of 589 x 216.
    static const WindowLayout layout{
        8625, 3195, 589, 216, QStringLiteral("新宋体"), 120, false, directControls(120)};
    return layout;
}

const WindowLayout& compositionBoardLayout() {
    // A lambda called on the spot, so that the list can still be changed before it becomes part of
    // the const layout.
    static const WindowLayout layout = [] {
        // Everything from the title down stands 1200 twips lower than on the direct window, and
        // the height grows by the same 1200. The text box ends at 1215, which leaves 105 twips
        // above the panel.
        WindowLayout l{
            8625, 4395, 589, 335, QStringLiteral("宋体"), 1320, true, directControls(1320)};
        // This reference stays good through the later calls of find, which add nothing to the
        // list.
        ControlSpec& send = find(l.controls, ControlId::TabOrSend);
        // Send keeps the place and size of Tab, but shows a caption where Tab has a picture, so
        // face, caption, picture and font size change together.
        send.face = Face::Standard;
        send.caption = QStringLiteral("發送");
        send.picture = Picture::None;
        send.fontPoints = 9;
        send.tooltip = QStringLiteral("發送寫字板內的文字到指定的地方點右鍵回貼");
        send.pointer = PointerShape::Send;
        find(l.controls, ControlId::Minimise).bold = true;
        // The size goes with the board's own close picture; the direct window keeps 9 points and
        // Picture::Close, as each layout has its own list.
        find(l.controls, ControlId::Close).fontPoints = 10.5;
        find(l.controls, ControlId::Close).picture = Picture::BoardClose;
        return l;
    }();
    return layout;
}

}  // namespace qelvan
