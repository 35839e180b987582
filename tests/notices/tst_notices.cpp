// Where the keyboard's notice goes: never over the keys and cells while the screen has room, so
// that a notice cannot take a pick meant for the keyboard.
#include <gtest/gtest.h>

#include "windows/notice_window.h"

using namespace qelvan;

TEST(NoticePlace, StaysOffTheKeyboard) {
    const QRect screen(0, 0, 1024, 768);
    const QSize notice(560, 150);
    struct Case {
        const char* what;
        QRect keyboard;
        QRect want;
    };
    const Case cases[] = {
        {"keyboard at the bottom", {264, 525, 575, 213}, {232, 0, 560, 150}},
        {"keyboard at the top", {264, 0, 575, 213}, {232, 618, 560, 150}},
        {"keyboard in the middle", {264, 300, 575, 213}, {232, 0, 560, 150}},
        // Taller than the screen leaves room for: the edge where less of it is covered.
        {"keyboard too tall, lower", {100, 100, 575, 700}, {232, 0, 560, 150}},
        {"keyboard too tall, higher", {100, -50, 575, 700}, {232, 618, 560, 150}},
    };
    for (const Case& c : cases) {
        const QRect place = noticePlace(notice, screen, c.keyboard);
        EXPECT_EQ(place, c.want) << c.what;
        EXPECT_TRUE(screen.contains(place)) << c.what;
    }
    // A second screen to the right: placed on that screen's area.
    const QRect right(1024, 0, 1280, 720);
    EXPECT_EQ(noticePlace(notice, right, {1100, 0, 575, 213}), QRect(1384, 570, 560, 150));
}
