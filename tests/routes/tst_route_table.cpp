/*
 * Checks the chooser that turns the facts of a session into a route each for text, keys and
 * pointer, plus the notice to show at the start. One table of desktops drives two tests: the first
 * compares the whole choice, the second takes the compositor's answer away and checks that the
 * text route stays the same. The remaining tests build facts with several usable routes at once,
 * to pin down which one wins.
 */
#include <gtest/gtest.h>

#include "platform/route_table.h"

using namespace qelvan::routes;

namespace {

// The desktops the keyboard is tested on, and what the chooser must pick on each.
struct Desktop {
    // Printed through SCOPED_TRACE, so that a failed check inside a loop names its row.
    const char* name;
    SessionFacts facts;
    TextRoute text;
    KeyRoute keys;
    PointerRoute pointer;
    StartNotice notice;
};

// Builds the facts of a Wayland session. Fields not set here, x11Forced among them, keep their
// defaults, and a wholly default SessionFacts stands for plain X11 in the table.
SessionFacts wayland(Fcitx5 fcitx5, Ibus ibus, CompositorGrant compositor, bool wlroots = false) {
    SessionFacts facts;
    facts.wayland = true;
    facts.wlrootsTyping = wlroots;
    facts.fcitx5 = fcitx5;
    facts.ibus = ibus;
    facts.compositor = compositor;
    return facts;
}

using G = CompositorGrant;
// The rows are filled by position: text, keys, pointer, notice. Rows that differ in one fact show
// what it decides. Without KWin's grant, fcitx5 still forwards the keys and only the pointer falls
// back to X11Only, while with IBus the keys went through the compositor too, so both fall back. On
// sway, fcitx5 changes the text route alone.
const Desktop kDesktops[] = {
    {"X11", SessionFacts{}, TextRoute::XTest, KeyRoute::XTest, PointerRoute::XTest,
     StartNotice::None},
    {"sway", wayland(Fcitx5::NotRunning, Ibus::NotAsked, G::NotAsked, true),
     TextRoute::VirtualKeyboard, KeyRoute::VirtualKeyboard, PointerRoute::VirtualPointer,
     StartNotice::None},
    {"sway with fcitx5", wayland(Fcitx5::Ready, Ibus::NotAsked, G::NotAsked, true),
     TextRoute::Fcitx5BesideVirtualKeyboard, KeyRoute::VirtualKeyboard,
     PointerRoute::VirtualPointer, StartNotice::None},
    {"KWin with fcitx5, fake input granted",
     wayland(Fcitx5::Ready, Ibus::NotAsked, G::KwinFakeInput), TextRoute::Fcitx5,
     KeyRoute::Fcitx5Forwarding, PointerRoute::Compositor, StartNotice::CompositorRoute},
    {"KWin with fcitx5, fake input not granted",
     wayland(Fcitx5::Ready, Ibus::NotAsked, G::KwinNotGranted), TextRoute::Fcitx5,
     KeyRoute::Fcitx5Forwarding, PointerRoute::X11Only, StartNotice::CompositorRoute},
    {"GNOME with fcitx5", wayland(Fcitx5::Ready, Ibus::NotAsked, G::MutterRemoteDesktop),
     TextRoute::Fcitx5, KeyRoute::Fcitx5Forwarding, PointerRoute::Compositor,
     StartNotice::CompositorRoute},
    {"KWin with IBus", wayland(Fcitx5::NotRunning, Ibus::Ready, G::KwinFakeInput), TextRoute::Ibus,
     KeyRoute::Compositor, PointerRoute::Compositor, StartNotice::CompositorRoute},
    {"KWin with IBus, fake input not granted",
     wayland(Fcitx5::NotRunning, Ibus::Ready, G::KwinNotGranted), TextRoute::Ibus,
     KeyRoute::X11Only, PointerRoute::X11Only, StartNotice::CompositorRoute},
    {"GNOME with IBus", wayland(Fcitx5::NotRunning, Ibus::Ready, G::MutterRemoteDesktop),
     TextRoute::Ibus, KeyRoute::Compositor, PointerRoute::Compositor, StartNotice::CompositorRoute},
    {"fcitx5 without the addon", wayland(Fcitx5::NoAddon, Ibus::NotAsked, G::NotAsked),
     TextRoute::X11Only, KeyRoute::X11Only, PointerRoute::X11Only, StartNotice::NoFcitx5Addon},
    {"no IBus", wayland(Fcitx5::NotRunning, Ibus::NotRunning, G::NotAsked), TextRoute::X11Only,
     KeyRoute::X11Only, PointerRoute::X11Only, StartNotice::NoIbus},
    {"IBus without the module", wayland(Fcitx5::NotRunning, Ibus::NoModule, G::NotAsked),
     TextRoute::X11Only, KeyRoute::X11Only, PointerRoute::X11Only, StartNotice::NoIbusModule},
    {"IBus unusable", wayland(Fcitx5::NotRunning, Ibus::Unusable, G::NotAsked), TextRoute::X11Only,
     KeyRoute::X11Only, PointerRoute::X11Only, StartNotice::X11Only},
};

TEST(RouteTable, EachDesktopGetsItsRoutes) {
    for (const Desktop& desktop : kDesktops) {
        SCOPED_TRACE(desktop.name);
        const RouteChoice choice = chooseRoutes(desktop.facts);
        EXPECT_EQ(choice.text, desktop.text);
        EXPECT_EQ(choice.keys, desktop.keys);
        EXPECT_EQ(choice.pointer, desktop.pointer);
        EXPECT_EQ(choice.notice, desktop.notice);
    }
}

// The compositor is asked only where the text goes through an input method of KWin's or
// GNOME's: before it is asked the choice must already say it needs it, and after the answer it
// must not change its text route.
TEST(RouteTable, CompositorAskedOnlyBesideAnInputMethod) {
    for (const Desktop& desktop : kDesktops) {
        SCOPED_TRACE(desktop.name);
        // Works on a copy: the row's expected text route is still needed for the comparison.
        SessionFacts unasked = desktop.facts;
        unasked.compositor = G::NotAsked;
        const RouteChoice before = chooseRoutes(unasked);
        // Fcitx5BesideVirtualKeyboard is left out on purpose. In that row the virtual keyboard and
        // virtual pointer carry keys and pointer, so the compositor need not be asked.
        const bool inputMethod =
            desktop.text == TextRoute::Fcitx5 || desktop.text == TextRoute::Ibus;
        EXPECT_EQ(needsCompositor(before), inputMethod);
        // For KWin with IBus and no grant, for example, the choice must be Ibus already before the
        // answer, although keys and pointer later end up as X11Only.
        EXPECT_EQ(before.text, desktop.text);
    }
}

// fcitx5 running is the user's input method, with or without the addon: an IBus that answers
// (fcitx5's IBus frontend) never takes the text then.
TEST(RouteTable, Fcitx5RunningComesBeforeIbus) {
    // Both input methods are ready here, so the result shows the order between them and not merely
    // which is available.
    EXPECT_EQ(chooseRoutes(wayland(Fcitx5::Ready, Ibus::Ready, G::KwinFakeInput)).text,
              TextRoute::Fcitx5);
    // A running fcitx5 without its addon blocks IBus as well: the text falls to X11Only although
    // IBus is ready.
    EXPECT_EQ(chooseRoutes(wayland(Fcitx5::NoAddon, Ibus::Ready, G::KwinFakeInput)).text,
              TextRoute::X11Only);
}

TEST(RouteTable, ForcedX11WinsEverywhere) {
    // Every other route is on offer, the wlroots one included, so XTest can only come from the
    // forced flag.
    SessionFacts facts = wayland(Fcitx5::Ready, Ibus::Ready, G::KwinFakeInput, true);
    facts.x11Forced = true;
    EXPECT_EQ(chooseRoutes(facts).text, TextRoute::XTest);
    EXPECT_EQ(chooseRoutes(facts).pointer, PointerRoute::XTest);
}

}  // namespace
