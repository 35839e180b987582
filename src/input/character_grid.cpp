#include "input/character_grid.h"

#include <optional>

#include "data/characters.h"
#include "data/lookup.h"
#include "input/landmarks.h"
#include "input/pointer_placement.h"
#include "output/pacing.h"
#include "output/pause.h"
#include "output/send_text.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

constexpr int kBackCell = kMiddleCell;
// sentLengths entry of a depth that stands for nothing this grid typed: its undo sends no
// backspace.
constexpr std::int16_t kNothingRecorded = -1;

// The picked character's own cell and a one-character tail use this size.
double pickFont(const KeyboardWindow& window) {
    return window.isComposition() ? 12 : 13;
}

std::int16_t lengthMinusOne(QStringView text) {
    return static_cast<std::int16_t>(characterCount(text) - 1);
}

void showCaptions(KeyboardWindow& window, const std::array<QString, kCellCount>& captions) {
    for (int i = 0; i < kCellCount; ++i) window.cell(i).setCaption(captions[i]);
}

// The tails of the phrases of the picked text, from its first phrase on, in every cell but
// the picked one; the cells after the group's last phrase are emptied.
void fillTails(KeyboardWindow& window, int start, const QString& picked, int pickedCell) {
    const KeyboardState& s = window.state;
    int j = start;
    for (int k = 0; k < kCellCount; ++k, ++j) {
        if (k == pickedCell && ++k >= kCellCount) return;
        const QStringView line = s.phraseLines[j];  // empty past the last phrase
        const QString tail = dropCharacters(line, 1);
        window.cell(k).setCaption(tail);
        window.cell(k).setFontSize(characterCount(tail) == 1 ? pickFont(window) : kSmallFont);
        if (firstCharacter(line) != picked) {
            for (int m = k; m < kCellCount; ++m)
                if (m != pickedCell) window.cell(m).setCaption(QString());
            return;
        }
    }
}

void leftClick(KeyboardWindow& window, int cell) {
    KeyboardState& s = window.state;
    QString picked;
    if (!s.symbolPage) {
        s.clickParity = static_cast<std::int16_t>((s.clickParity + 1) % 2);
        picked = window.cell(cell).caption();
        (s.clickParity == 1 ? s.clickA : s.clickB) = static_cast<std::int16_t>(cell);
    }
    window.cell(cell).setFontSize(pickFont(window));

    if (!s.symbolPage && s.clickA == s.clickB && s.board().repeatClickKeys.contains(s.curKey)) {
        pause(pauseFor(Paced::RepeatClick, window.isComposition()));
        pointToKey(window, kCentreKey);
        return;
    }
    if (s.curKey + kFirstKey == s.board().ampersandKey && cell == s.board().ampersandCell) {
        sendText(window.output(), u"&");
        return;
    }

    pause(pauseFor(Paced::Pick, window.isComposition()));
    // Handlers may have run inside the pause: from here on the state is as they left it.
    const QString text = window.cell(cell).caption();
    bool sentText = false;
    if (s.symbolPage && cell == kBackCell) {
        s.symbolPage = false;
        pointToKey(window, kCentreKey);
    } else {
        sendText(window.output(), text);
        sentText = !text.isEmpty();
        if (s.symbolPage) pointToCell(window, kBackCell);
    }

    std::optional<int> start;
    if (!picked.isEmpty() && s.gridState == 0 && !s.board().noAssociationKeys.contains(s.curKey))
        start = findPhraseStart(s, picked);

    if (s.gridState == 1 && !text.isEmpty()) {
        // Association pick. If an edit key cleared the depth since the character was typed,
        // depth 1 stands for nothing of ours: taking it back must not erase the edit.
        if (s.undoDepth == 0) s.sentLengths[1] = kNothingRecorded;
        s.assocPick = static_cast<std::int16_t>(cell);
        s.sentLengths[2] = lengthMinusOne(text);
        showSymbolPage(window, kBackCell, s.symbolLine);
        s.gridState = 2;
        s.undoDepth = 2;
        pointToCell(window, kBackCell);
    } else if (s.gridState == 2) {
        if (!s.symbolPage) {
            for (int other : {s.clickA, s.clickB})
                if (other != cell && other != s.assocPick && other >= 0 && other < kCellCount)
                    window.cell(other).setFontSize(kSmallFont);
        }
        if (sentText) {
            if (s.undoDepth <= kUndoLimit) {
                ++s.undoDepth;
                s.sentLengths[s.undoDepth] = lengthMinusOne(text);
            } else {
                // Depth limit: the grid starts over from the group, as a group view.
                s.gridState = 0;
                s.undoDepth = 0;
                s.symbolPage = false;
                for (int i = 0; i < kCellCount; ++i) {
                    window.cell(i).setCaption(s.groupGrid[i]);
                    window.cell(i).setFontSize(kGroupFont);
                }
            }
        }
    }

    if (!start) {
        if (s.gridState != 2 && sentText) {
            s.undoDepth = 1;
            s.sentLengths[1] = 0;  // the single character (or symbol) just sent
        }
    } else {
        fillTails(window, *start, picked, cell);
        s.gridState = 1;
        s.undoDepth = 1;
        s.sentLengths[1] = 0;
        s.assocOrigin = static_cast<std::int16_t>(cell);
        for (int i = 0; i < kCellCount; ++i) s.assocGrid[i] = window.cell(i).caption();
    }
}

void undo(KeyboardWindow& window) {
    KeyboardState& s = window.state;
    pause(pauseFor(Paced::Undo, window.isComposition()));
    // A handler inside the pause (a key hover, an edit key) may have cleared the depth.
    if (s.undoDepth <= 0) return;
    const int depth = s.undoDepth;
    for (int i = 0; i < s.sentLengths[depth] + 1; ++i) window.output().send(QString(QChar(8)));
    --s.undoDepth;
    if (depth == 2) {
        showCaptions(window, s.assocGrid);
        for (int i = 0; i < kCellCount; ++i)
            window.cell(i).setFontSize(i == s.assocOrigin ? 12 : kSmallFont);
        s.symbolPage = false;
        s.gridState = 1;
    } else if (depth == 1) {
        showCaptions(window, s.groupGrid);
        for (int i = 0; i < kCellCount; ++i) window.cell(i).setFontSize(12);
        s.clickA = 100;
        s.clickB = 50;
        s.gridState = 0;
        // Back at the group view, which must not act as the symbol page (reachable when an edit
        // key cleared the depth on the symbol page and a symbol was then recorded at depth 1).
        s.symbolPage = false;
    }
}

}  // namespace

void cellMouseDown(KeyboardWindow& window, int cell, int button) {
    window.focusOutput();
    if (button == LeftButton)
        leftClick(window, cell);
    else if (button == RightButton && window.state.undoDepth > 0)
        undo(window);
    else
        pointToKey(window, kCentreKey);
}

void showSymbolPage(KeyboardWindow& window, int backCell, QStringView symbols) {
    const QStringList characters = splitCharacters(symbols, kCellCount);
    qsizetype next = 0;
    for (int i = 0; i < kCellCount; ++i) {
        if (i == backCell) continue;
        window.cell(i).setCaption(next < characters.size() ? characters[next] : QString());
        window.cell(i).setFontSize(kSymbolFont);
        ++next;
    }
    window.cell(backCell).setCaption(QStringLiteral("返回"));
    window.cell(backCell).setFontSize(kSmallFont);
    window.state.symbolPage = true;
}

}  // namespace qelvan
