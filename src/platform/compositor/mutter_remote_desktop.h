#pragma once

#include <memory>

#include "platform/compositor/compositor_route.h"

namespace qelvan::compositor {

// mutter's own remote desktop interface (org.gnome.Mutter.RemoteDesktop on the session bus),
// where GNOME's compositor offers it; null elsewhere. Asks no question, but GNOME shows its
// remote-control indicator in the top bar while a session runs: the session starts at the
// first key or pointer move and stops once nothing has come for a few seconds.
std::shared_ptr<CompositorInput> connectMutterRemoteDesktop();

}  // namespace qelvan::compositor
