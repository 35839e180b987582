#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    // The list form returns values: the two-argument form would refer to the temporaries.
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

QImage drawn(const ControlButton& c) {
    return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels inside the edges have.
QRgb backgroundOf(const QImage& image, int inset) {
    std::map<QRgb, int> counts;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

struct TextOnBack {
    QRgb text;
    QRgb back;
    double ratio() const { return contrast(text, back); }
};

// The caption's colours as drawn: the background is what most of the inside shows, the text the
// pixel that stands out most from it (the cores of the strokes have the full text colour, their
// edges blend into the background). The edges of the control are left out.
TextOnBack captionColours(const ControlButton& c) {
    const QImage image = drawn(c);
    const int inset = 3;
    const QRgb back = backgroundOf(image, inset);
    QRgb text = back;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            if (contrast(image.pixel(x, y), back) > contrast(text, back)) text = image.pixel(x, y);
    return {text, back};
}

void copyBundledTables(TestKeyboard& kb) {
    const QDir bundled(qEnvironmentVariable("QELVAN_SOURCE_DIR") + "/tables");
    for (const QString& name : bundled.entryList({"*.txt"}, QDir::Files))
        QFile::copy(bundled.filePath(name), kb.dir.filePath(name));
}

struct Lowest {
    double ratio = 1e9;
    std::string where;
};

// Every caption of both windows as drawn, with a key and a cell highlighted and the right-click
// mark on the title.
Lowest lowestCaptionContrast(Theme theme) {
    TestKeyboard kb;
    copyBundledTables(kb);
    kb.settings.theme = theme;
    kb.settings.zoom = 2;  // strokes wide enough to have a core in the text colour
    EXPECT_TRUE(kb.start());
    Lowest lowest;
    auto measure = [&lowest](KeyboardWindow& w) {
        int checked = 0;
        for (const KeyboardWindow::Placed& placed : w.controls()) {
            const ControlButton& c = *placed.control;
            if (c.shownCaption().trimmed().isEmpty() || !c.picture().isNull()) continue;
            const TextOnBack colours = captionColours(c);
            ++checked;
            if (colours.ratio() < lowest.ratio)
                lowest = {colours.ratio(), (w.isComposition() ? "board " : "direct ") +
                                               c.shownCaption().toStdString()};
        }
        EXPECT_GT(checked, kKeyCount);
    };
    for (KeyboardWindow* w : {&kb.direct(), &kb.board()}) {
        hover(w->key(40));  // the key lit, its group in the grid
        EXPECT_EQ(kb.model(*w).highlightedKey(), 40);
        EXPECT_EQ(w->key(40).backColour(), paletteOf(theme).highlightedKey.back);
        measure(*w);
        hover(w->cell(2));  // a cell lit
        EXPECT_EQ(w->cell(2).backColour(), paletteOf(theme).highlightedCell.back);
        measure(*w);
        // The mark alone, on a control of its own colour.
        ControlButton mark(nullptr);
        mark.setPalette(w->colours());
        mark.setGeometry(QRect(0, 0, 80, 40));
        mark.setFont(w->title().font());
        mark.setBackColour(w->colours().mark.back);
        mark.setMark(QStringLiteral("右鍵"));
        const double markRatio = captionColours(mark).ratio();
        if (markRatio < lowest.ratio) lowest = {markRatio, "right-click mark"};
    }
    return lowest;
}

}  // namespace

TEST(Contrast, EveryCaptionAtLeastSevenToOneInTheContrastTheme) {
    const Lowest contrastTheme = lowestCaptionContrast(Theme::Contrast);
    const Lowest normal = lowestCaptionContrast(Theme::Normal);
    std::cout << "lowest text contrast: normal " << normal.ratio << ":1 (" << normal.where
              << "), contrast " << contrastTheme.ratio << ":1 (" << contrastTheme.where << ")\n";
    EXPECT_GE(contrastTheme.ratio, 7.0) << contrastTheme.where;
}

// The key groups, the hovered key, the scan ring and the dwell bar stay apart from what they
// sit on.
TEST(Contrast, BandsHighlightAndProgressStandOutInTheContrastTheme) {
    TestKeyboard kb;
    copyBundledTables(kb);
    kb.settings.theme = Theme::Contrast;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    const BandEnds& ends = kBoards[0].bandEnds;
    hover(w.key(40));
    ASSERT_EQ(kb.model(w).highlightedKey(), 40);
    const QRgb hovered = backgroundOf(drawn(w.key(40)), 2);
    hover(w.title());
    for (std::size_t j = 0; j + 1 < ends.size(); ++j) {
        const QRgb before = backgroundOf(drawn(w.key(ends[j])), 2);
        const QRgb after = backgroundOf(drawn(w.key(ends[j] + 1)), 2);
        EXPECT_GE(contrast(before, after), 2.0) << "bands meeting at key " << ends[j];
        EXPECT_GE(contrast(hovered, before), 3.0) << "hovered key beside band at " << ends[j];
    }
    for (ControlButton* c : {&w.key(ends[0]), &w.key(ends[0] + 1), &w.cell(0), &w.title()}) {
        const QRgb back = backgroundOf(drawn(*c), 2);
        c->setHighlighted(true);
        const QImage ringed = drawn(*c);
        const int t = std::max(2, std::min(c->width(), c->height()) / 8);
        const double ring = std::max(contrast(ringed.pixel(0, c->height() / 2), back),
                                     contrast(ringed.pixel(t, c->height() / 2), back));
        EXPECT_GE(ring, 3.0) << "scan ring";
        c->setHighlighted(false);
        c->setProgress(0.5);
        const QImage bar = drawn(*c);
        const QRgb fill = bar.pixel(0, c->height() - 1),
                   track = bar.pixel(c->width() - 1, c->height() - 1);
        EXPECT_GE(contrast(fill, track), 3.0) << "dwell progress";
        EXPECT_GE(std::max(contrast(fill, back), contrast(track, back)), 3.0) << "dwell bar";
        c->setProgress(std::nullopt);
    }
}

// The tray menu's choice: both windows take the new colours at once, the hovered key too, and
// the choice is kept; back to normal draws exactly what a keyboard started normal draws.
TEST(Contrast, SwitchingWhileRunningRecoloursBothWindowsAndIsKept) {
    QTemporaryDir config;
    SettingsFile file(config.filePath("qelvan.conf"));
    TestKeyboard kb;
    copyBundledTables(kb);
    kb.settingsFile = &file;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& board = kb.board();
    hover(kb.direct().key(40));
    const QImage normal = kb.direct().grab().toImage();

    kb.app->setTheme(Theme::Contrast);
    const Palette& contrast = paletteOf(Theme::Contrast);
    for (KeyboardWindow* w : {&kb.direct(), &board}) {
        const int band = bandIndex(3, kBoards[0].bandEnds);
        EXPECT_EQ(w->key(3).backColour(), contrast.bands[std::size_t(band)].back);
        EXPECT_EQ(w->title().backColour(), contrast.title.back);
        // The window behind the controls: its top left corner.
        EXPECT_EQ(w->grab().toImage().pixel(1, 1) & 0xFFFFFF, 0u);
    }
    EXPECT_EQ(kb.direct().key(40).backColour(), contrast.highlightedKey.back);
    EXPECT_EQ(SettingsFile(file.path()).load().theme, Theme::Contrast);

    kb.app->setTheme(Theme::Normal);
    EXPECT_EQ(kb.direct().grab().toImage(), normal);
    EXPECT_EQ(SettingsFile(file.path()).load().theme, Theme::Normal);
}
