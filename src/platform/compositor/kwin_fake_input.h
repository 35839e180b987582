#pragma once

#include <memory>

#include "platform/compositor/compositor_route.h"

namespace qelvan::compositor {

// What KWin let this program have on a connection of its own.
enum class FakeInputGrant { Granted, NotGranted, NotKwin };

// KWin's fake input (org_kde_kwin_fake_input) on a connection of the program's own to the
// compositor: keys as evdev codes, the pointer to absolute places. KWin offers the interface
// only to a program named, by the absolute path of its binary, in the Exec line of a desktop
// file with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input among its applications (the
// package's menu entries carry it); Plasma 6 finds such files only through the session's
// application menu (plasma-applications.menu), as Plasma's own session sets it up. Null with
// *grant telling why when it is not offered.
std::shared_ptr<CompositorInput> connectKwinFakeInput(FakeInputGrant* grant);

}  // namespace qelvan::compositor
