#include "input/scan_words.h"

namespace qelvan {
namespace {

// The key blocks, left to right.
const char16_t* const kBlockWords[] = {u"左區", u"中區", u"右區"};

// A right-button action, by the control it clicks.
QString rightButtonWords(DwellTarget::Kind kind) {
    switch (kind) {
        case DwellTarget::Kind::Cell:
            return QStringLiteral("撤回");  // takes the last send back
        case DwellTarget::Kind::Key:
            return QStringLiteral("換窗");  // switches to the other window
        case DwellTarget::Kind::Send:
            return QStringLiteral("放回");  // puts the text sent back into the box
        default:
            return {};
    }
}

}  // namespace

ScanWords scanWords(const ScanItem& item) {
    switch (item.kind) {
        case ScanItem::Kind::Up:
            return {QStringLiteral("返回"), {}};
        case ScanItem::Kind::Control:
            if (item.button == Button::Right) return {rightButtonWords(item.control.kind), {}};
            return {{}, {item.control}};
        case ScanItem::Kind::Group:
            break;
    }
    switch (item.next.level) {
        case ScanLevel::Grid:
            return {QStringLiteral("字格"), {}};
        case ScanLevel::KeyBlock:
            if (item.next.group >= 0 && item.next.group < int(std::size(kBlockWords)))
                return {QString::fromUtf16(kBlockWords[item.next.group]), {}};
            return {};
        case ScanLevel::EditRow:
            return {QStringLiteral("編輯列"), {}};
        case ScanLevel::RightButton:
            return {QStringLiteral("右鍵"), {}};
        case ScanLevel::GridRow:
        case ScanLevel::KeyColumn:
            // A row or column is told by what it starts with.
            return {{}, item.highlight};
        case ScanLevel::Home:
            break;
    }
    return {};
}

}  // namespace qelvan
