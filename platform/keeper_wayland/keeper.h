// The Wayland keeper: under a Wayland compositor a run of the saver is this
// process and one program per output, as under X11. It holds the screen the
// way the compositor allows (its session lock, else an overlay layer surface
// per output with the input inhibitor; unprotected, overlay or fullscreen
// surfaces), presents the programs' images and passes them their input,
// with no drawing of its own. docs/wayland.md walks it.
#pragma once

#include "platform/keeper_shared/entry.h"

namespace pelorin::keeper_wayland {

using keeper::Settings;

// Runs the keeper to its end; the exit status as the X11 keeper's: 0 when
// the user ended the saver (or another instance runs), 1 when a protected
// saver could not lock or lost its lock, else an unprotected child's.
int run_keeper(const Settings& settings);

} // namespace pelorin::keeper_wayland
