/*
 * Tests the output side with no real desktop: how text becomes a key sequence, how a wait treats
 * the Qt event loop, and how long each paced action waits. FakeKeystrokeSender keeps both the
 * sequence it was sent and the key actions read from it, so escaping is checked as written and as
 * it would arrive.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "output/pacing.h"
#include "output/pause.h"
#include "output/send_text.h"
#include "platform/fake/fake_desktop.h"
#include "platform/key_sequence.h"

using namespace qelvan;

TEST(SendText, TableTextIsAlwaysTypedLiterally) {
    struct Case {
        QString text;
        QString sequence;
    };
    const Case cases[] = {
        {"+", "{+}"},
        {"{", "{{}"},
        {"}", "{}}"},
        {"%%", "{%}{%}"},
        {"(^~)", "{(}{^}{~}{)}"},
        {"Alt%{F4}", "Alt{%}{{}F4{}}"},
        {"中", "中"},
        {"＋", "＋"},  // full-width forms are no syntax
        {"&", "&"},
        {"", ""},
    };
    for (const auto& c : cases) {
        FakeKeystrokeSender sender;
        sendText(sender, c.text);
        // Even the empty text must cause one send, of an empty sequence. ASSERT leaves the test
        // when the count differs, so index 0 below is valid.
        ASSERT_EQ(sender.sequences.size(), 1) << c.text.toStdString();
        EXPECT_EQ(sender.sequences[0], c.sequence) << c.text.toStdString();
        // What arrives is the text itself, no modifier pressed.
        QString typed;
        for (const KeyAction& a : sender.typed) {
            EXPECT_EQ(a.kind, KeyAction::Kind::Character);
            EXPECT_EQ(a.modifiers, 0u);
            typed += characterText(a.character);
        }
        EXPECT_EQ(typed, c.text);
    }
}

TEST(Pause, HandlesEventsThatArriveMeanwhile) {
    bool handled = false;
    QTimer::singleShot(5, [&] { handled = true; });
    QElapsedTimer clock;
    clock.start();
    pause(0.046f);
    EXPECT_GE(clock.nsecsElapsed(), 46'000'000);
    EXPECT_TRUE(handled);
}

TEST(Pause, ZeroReturnsWithoutHandlingEvents) {
    bool handled = false;
    // A zero timer is due on the next pass of the event loop, so a single pass inside pause(0)
    // would set the flag.
    QTimer::singleShot(0, [&] { handled = true; });
    pause(0);
    EXPECT_FALSE(handled);
}

TEST(Pacing, DirectWindowPausesBoardEditKeysDoNot) {
    EXPECT_FLOAT_EQ(pauseFor(Paced::Pick, false), 0.046f);
    EXPECT_FLOAT_EQ(pauseFor(Paced::Pick, true), 0.035f);
    EXPECT_FLOAT_EQ(pauseFor(Paced::Undo, true), 0.025f);
    for (Paced key :
         {Paced::Esc, Paced::Delete, Paced::Backspace, Paced::Enter, Paced::Tab, Paced::Arrow}) {
        EXPECT_GT(pauseFor(key, false), 0.0f);
        // Zero is compared exactly, since pause(0) is the case that handles no events.
        EXPECT_EQ(pauseFor(key, true), 0.0f);
    }
}
