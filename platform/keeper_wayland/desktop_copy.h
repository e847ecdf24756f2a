// The frozen desktop: each output's picture from the compositor's screen
// copy (zwlr_screencopy_manager_v1) into a snapshot image of its own, taken
// before the keeper's surfaces show, for a saver that keeps the desktop
// behind its ball.
#pragma once

#include <memory>
#include <vector>

#include "platform/keeper_wayland/globals.h"
#include "platform/keeper_wayland/screen.h"

namespace pelorin::keeper_wayland {

// Copies each screen's output into its snapshot; a screen whose copy fails
// keeps none (black). Waits at most a second for the compositor; a screen
// whose output goes meanwhile is left out.
void copy_desktop(wl_display* display, const Globals& globals,
                  const std::vector<std::unique_ptr<Screen>>& screens);

} // namespace pelorin::keeper_wayland
