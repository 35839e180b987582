/*
 * Checks where windows land on desktops of several monitors whose bounding box has corners that no
 * monitor shows. The first tests call the placement functions directly with rectangles and monitor
 * lists. The later ones run a whole keyboard through TestKeyboard, with the monitor list replaced
 * by one of the three layouts. Those tests fill in the monitor list and the settings before
 * start(), because the first position is what they look at. A test that changes the list
 * afterwards calls monitorsChanged() itself and then reads the new position.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/startup.h"
#include "platform/monitor_placement.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

// A 1920x1080 monitor with a 1280x720 one on its right, top edges aligned: the bounding box
// has a corner, right and below, that no monitor shows.
const std::vector<Monitor> kSideBySide = {{{0, 0, 1920, 1080}, true},
                                          {{1920, 0, 3200, 720}, false}};
// A 1280x720 monitor under a 1920x1080 one, moved right: unseen corners on both sides of it.
const std::vector<Monitor> kStacked = {{{0, 0, 1920, 1080}, false},
                                       {{640, 1080, 1920, 1800}, true}};
// The primary at the origin, a smaller one on its left at negative coordinates, lower down.
const std::vector<Monitor> kLeftOfPrimary = {{{-1280, 200, 0, 920}, false},
                                             {{0, 0, 1920, 1080}, true}};

// Right and bottom are one past the last pixel: a 575x213 window at (100, 100) gives 100, 100,
// 675, 313. The monitor areas are written the same way, which is why neighbours share the edge
// 1920.
ScreenRect rectOf(QPoint corner, QSize size) {
    return {corner.x(), corner.y(), corner.x() + size.width(), corner.y() + size.height()};
}

// Touching edges count as inside, so a window pushed flush against a monitor's border still
// passes.
bool whollyOn(const ScreenRect& w, const ScreenRect& m) {
    return w.left >= m.left && w.top >= m.top && w.right <= m.right && w.bottom <= m.bottom;
}

// The window must fit on a single monitor. One lying across the seam of two monitors fails, even
// if every pixel of it is visible.
bool whollyOnOne(const ScreenRect& w, const std::vector<Monitor>& monitors) {
    for (const Monitor& m : monitors)
        if (whollyOn(w, m.area)) return true;
    return false;
}

// The list must not be empty, since the box starts from its first monitor. kSideBySide gives 0, 0,
// 3200, 1080 and kLeftOfPrimary gives -1280, 0, 1920, 1080.
ScreenRect boundingBox(const std::vector<Monitor>& monitors) {
    ScreenRect box = monitors.front().area;
    for (const Monitor& m : monitors) {
        box.left = std::min(box.left, m.area.left);
        box.top = std::min(box.top, m.area.top);
        box.right = std::max(box.right, m.area.right);
        box.bottom = std::max(box.bottom, m.area.bottom);
    }
    return box;
}

// For a top-level widget pos() is in screen coordinates, so the result can be compared with
// monitor areas directly.
ScreenRect rectOf(QWidget& w) {
    return rectOf(w.pos(), w.size());
}

}  // namespace

TEST(Monitors, AWindowComesWhollyOntoTheNearestMonitor) {
    struct Case {
        const char* what;
        const std::vector<Monitor>* monitors;
        QPoint corner;
        QSize size;
        QPoint expected;
    };
    const QSize small(575, 213), large(1725, 639), huge(2000, 1200);
    // The expected corners follow from the sizes. A small window in the unseen corner at (2500,
    // 900) only moves up, to 720 - 213 = 507. At (1800, 100) it has 120 columns on the large
    // monitor and 455 on the small one, so it goes right to 1920. The large window is wider than
    // the 1280 of the small monitor, so it goes to the other one, at 1920 - 1725 = 195. Across the
    // stacked seam, 80 rows lie above and 133 below, so it goes down to 1080.
    const Case cases[] = {
        {"wholly on the large monitor", &kSideBySide, {100, 100}, small, {100, 100}},
        {"wholly on the small monitor", &kSideBySide, {2000, 400}, small, {2000, 400}},
        {"straddling into the unseen corner", &kSideBySide, {1570, 837}, small, {1345, 837}},
        {"straddling, mostly on the small one", &kSideBySide, {1800, 100}, small, {1920, 100}},
        {"in the unseen corner", &kSideBySide, {2500, 900}, small, {2500, 507}},
        {"far off to the bottom right", &kSideBySide, {5000, 5000}, small, {2625, 507}},
        {"above and left of everything", &kSideBySide, {-400, -300}, small, {0, 0}},
        {"too wide for the small monitor", &kSideBySide, {2000, 50}, large, {195, 50}},
        {"bigger than every monitor", &kSideBySide, {500, 500}, huge, {0, 0}},
        {"stacked, in the unseen corner left", &kStacked, {100, 1300}, small, {100, 867}},
        {"stacked, in the unseen corner right", &kStacked, {1800, 1500}, small, {1345, 1500}},
        {"stacked, across the seam", &kStacked, {800, 1000}, small, {800, 1080}},
        {"negative, beyond the left monitor", &kLeftOfPrimary, {-1400, 100}, small, {-1280, 200}},
        {"negative, below the left monitor", &kLeftOfPrimary, {-300, 950}, small, {0, 867}},
    };
    for (const Case& c : cases) {
        const QPoint placed = placeOnMonitor(rectOf(c.corner, c.size), *c.monitors);
        EXPECT_EQ(placed, c.expected) << c.what;
        // No monitor can hold the huge window, so only its corner is checked: it is put at the top
        // left of the large monitor, leaving its right and bottom parts outside.
        if (c.size != huge) {
            EXPECT_TRUE(whollyOnOne(rectOf(placed, c.size), *c.monitors)) << c.what;
        }
    }
    // Without monitors, or with only empty ones, nothing is known to move away from.
    EXPECT_EQ(placeOnMonitor(rectOf({-50, 9000}, small), {}), QPoint(-50, 9000));
    EXPECT_EQ(placeOnMonitor(rectOf({-50, 9000}, small), {{{0, 0, 0, 0}, true}}),
              QPoint(-50, 9000));
}

TEST(Monitors, TheStartMonitorIsThePrimaryElseTheOneWithThePointer) {
    const std::vector<Monitor> noPrimary = {{{0, 0, 1920, 1080}, false},
                                            {{1920, 0, 3200, 720}, false}};
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        QPoint pointer;
        std::optional<int> expected;  // index into monitors
    };
    // In the third case the pointer at (2000, 900) is below the small monitor, which ends at 720,
    // and right of the large one, which ends at 1920. It is on neither, so the first in the list
    // is expected.
    const Case cases[] = {
        {"the primary, pointer elsewhere", kStacked, {10, 10}, 1},
        {"no primary: under the pointer", noPrimary, {2000, 10}, 1},
        {"no primary, pointer in the unseen corner: the first", noPrimary, {2000, 900}, 0},
        {"none", {}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ScreenRect> got = startMonitor(c.monitors, c.pointer);
        // Must be an ASSERT: once both sides agree on having a value, a present result means that
        // the expected index below can be dereferenced too.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            // Each rectangle lying wholly on the other means that the two are equal.
            EXPECT_TRUE(whollyOn(*got, c.monitors[*c.expected].area)) << c.what;
            EXPECT_TRUE(whollyOn(c.monitors[*c.expected].area, *got)) << c.what;
        }
    }
}

TEST(Monitors, TheStartPositionOnAMonitorIsThatOfItsSizeFromItsCorner) {
    for (const std::vector<Monitor>* layout : {&kSideBySide, &kStacked, &kLeftOfPrimary}) {
        for (const Monitor& m : *layout) {
            // A monitor of the same size moved to the origin. The start position may differ from
            // its result only by the monitor's corner in twips, 15 to the pixel: (-1280, 200)
            // shifts it by (-19200, 3000).
            const ScreenRect atOrigin{0, 0, m.area.right - m.area.left, m.area.bottom - m.area.top};
            EXPECT_EQ(startPositionTwips(m.area),
                      startPositionTwips(atOrigin) + QPoint(15 * m.area.left, 15 * m.area.top));
        }
    }
}

TEST(Monitors, TheKeyboardStartsWhollyOnThePrimaryMonitorAtEverySize) {
    for (const std::vector<Monitor>* layout : {&kSideBySide, &kStacked, &kLeftOfPrimary}) {
        for (double zoom : {1.0, 2.0, 3.0}) {
            TestKeyboard kb;
            kb.desktop->monitorList = *layout;
            kb.desktop->screen = boundingBox(*layout);
            kb.settings.zoom = zoom;
            ASSERT_TRUE(kb.start());
            // Each of the three layouts has exactly one primary, so the result is dereferenced
            // without a check for end().
            const auto primary = std::find_if(layout->begin(), layout->end(),
                                              [](const Monitor& m) { return m.primary; });
            // Where the keyboard is too big for the primary, wholly on another.
            const ScreenRect w = rectOf(kb.direct());
            // The zoomed keyboard can outgrow the primary. In kStacked the primary is only 1280
            // wide, so a keyboard 1725 wide has to go to the 1920 wide monitor above it.
            const bool fits = w.right - w.left <= primary->area.right - primary->area.left &&
                              w.bottom - w.top <= primary->area.bottom - primary->area.top;
            EXPECT_TRUE(fits ? whollyOn(w, primary->area) : whollyOnOne(w, *layout))
                << zoom << " at " << w.left << "," << w.top;
            // The small keyboard fits where the start formula puts it on the primary.
            const QPoint start = startPositionTwips(primary->area);
            // Only the unzoomed size is compared with the formula exactly. A larger keyboard may
            // have been moved from that point to fit.
            if (zoom == 1.0) {
                EXPECT_EQ(kb.direct().pos(), QPoint(int(std::lrint(start.x() / 15.0)),
                                                    int(std::lrint(start.y() / 15.0))));
            }
        }
    }
}

TEST(Monitors, ARememberedPlaceNoMonitorShowsComesOntoOne) {
    TestKeyboard kb;
    kb.desktop->monitorList = kSideBySide;
    kb.desktop->screen = boundingBox(kSideBySide);
    kb.settings.directPosition = QPoint(2500, 900);  // the unseen corner
    ASSERT_TRUE(kb.start());
    EXPECT_EQ(kb.direct().pos(), QPoint(2500, 507));
}

TEST(Monitors, AWindowOnAMonitorThatGoesComesOntoAnother) {
    // The directory and the file are declared before the keyboard and so destroyed after it,
    // because the keyboard is given a pointer to the file.
    QTemporaryDir dir;
    SettingsFile file(dir.filePath("qelvan.conf"));
    TestKeyboard kb;
    kb.settingsFile = &file;
    kb.desktop->monitorList = kSideBySide;
    kb.settings.directPosition = QPoint(2200, 300);
    ASSERT_TRUE(kb.start());
    // The remembered place lies wholly on the small monitor, so it is kept at the start. The move
    // checked below therefore comes from the monitor change alone.
    ASSERT_EQ(kb.direct().pos(), QPoint(2200, 300));

    kb.desktop->monitorList = {kSideBySide.front()};
    kb.app->monitorsChanged();
    // Only x changes: the remaining monitor ends at 1920, while y = 300 already fits its height.
    EXPECT_EQ(kb.direct().pos(), QPoint(1920 - 575, 300));
    // A window that is still on a monitor after a change stays where it is.
    kb.direct().move(400, 500);
    // At (400, 500) the window is wholly on the upper monitor, which is not the primary in this
    // layout. Staying put shows that a change does not pull windows to the primary.
    kb.desktop->monitorList = kStacked;
    kb.app->monitorsChanged();
    EXPECT_EQ(kb.direct().pos(), QPoint(400, 500));
}

TEST(Monitors, TheBoardShownByASwitchStaysOnTheMonitor) {
    TestKeyboard kb;
    kb.desktop->monitorList = kSideBySide;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& d = kb.direct();
    d.move(2000, 30);  // the board, 80 pixels higher, would reach above the small monitor
    click(d.key(50), Qt::RightButton);
    ASSERT_TRUE(kb.board().isVisible());
    // Unadjusted, the board's top would be at 30 - 80 = -50. It is moved down to the monitor's top
    // edge, and x stays as it was.
    EXPECT_EQ(kb.board().pos(), QPoint(2000, 0));
    EXPECT_TRUE(whollyOn(rectOf(kb.board()), kSideBySide[1].area));
}

TEST(Monitors, BackToTheStartPlaceBringsALostKeyboardBack) {
    QTemporaryDir dir;
    SettingsFile file(dir.filePath("qelvan.conf"));
    TestKeyboard kb;
    kb.settingsFile = &file;
    kb.desktop->monitorList = kLeftOfPrimary;
    // This place is wholly on the left monitor, away from the primary's start position, so the
    // return below is a real move.
    kb.settings.directPosition = QPoint(-1000, 400);
    ASSERT_TRUE(kb.start());
    const QPoint start = startPositionTwips(kLeftOfPrimary[1].area);
    const QPoint startPixels(int(std::lrint(start.x() / 15.0)), int(std::lrint(start.y() / 15.0)));
    ASSERT_NE(kb.direct().pos(), startPixels);
    kb.direct().hide();  // as minimised into the tray

    kb.app->returnToStart();
    EXPECT_TRUE(kb.direct().isVisible());
    EXPECT_EQ(kb.direct().pos(), startPixels);
    // And it starts there next time too.
    const Settings stored = SettingsFile(file.path()).load();
    // Read back from disk through a new SettingsFile. What is stored is the absence of a position,
    // not the start pixels, so the next start computes the place from the monitors it finds.
    EXPECT_FALSE(stored.directPosition.has_value());
}
