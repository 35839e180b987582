#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/key_sequence.h"
#include "platform/route_table.h"
#include "platform/shared/compositor_input.h"

namespace qelvan::compositor {

// The route of this session: KWin's fake input where KWin grants it to this program, mutter's
// remote desktop where GNOME's compositor offers it; null elsewhere, with the reason the user
// should hear in *why (empty when nothing needs telling) and in *grant which it was.
std::shared_ptr<CompositorInput> connectCompositorInput(QString* why,
                                                        routes::CompositorGrant* grant = nullptr);
// What the user hears when keys are to go and no route takes them (none was found, or the
// compositor refused the one it has): they do not reach native applications, text still does.
QString noKeyRouteNotice();

// The evdev code of a key (linux/input-event-codes.h), as both compositors take them.
unsigned evdevCode(NamedKey key);
// The evdev codes of the left modifier keys held for the modifiers, in pressing order.
std::vector<unsigned> evdevModifiers(unsigned modifiers);

}  // namespace qelvan::compositor
