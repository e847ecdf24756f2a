// The X11 display: a real X server through Xlib and MIT-SHM.
//
// The options it follows besides DISPLAY: XSCREENSAVER_WINDOW (draw the saver
// into that window: no window of our own, no grabs, no input), XSS_SLEEP_LOCK_FD
// (closed once the saver window is up and holds the input), WAYLAND_DISPLAY
// (see x11_grabs_unreliable), PELORIN_X11_SHM=0 (never use shared memory)
// and PELORIN_STATS=1 (figures about presenting on standard error at exit).
// The keeper's child never comes here: it draws over the link
// (platform/backend/link). The backend works in the server's pixels; with an
// automatic display scale it reports the desktop's resolution (x11_shared/dpi.h).
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/colors.h"
#include "platform/core/options.h"

namespace pelorin::backend {

// Null, with the reason in error, when the display cannot be used.
std::unique_ptr<Backend> make_x11_backend(const Options& options, const ColorTable& colors,
                                          std::string& error);

// True under a Wayland session (WAYLAND_DISPLAY set), where the saver's X
// grabs do not hold native Wayland windows, so a password lock would not
// lock anything. False when drawing into an XSCREENSAVER_WINDOW, where the
// hosting screen saver does the locking.
bool x11_grabs_unreliable();

// When XSCREENSAVER_WINDOW names a root window of the display, drops it
// from o and from the environment (the keeper's child reads it too) and says
// so: a daemon that gives its display modes a window never gives the root,
// and drawing into the root would hold nothing.
void x11_drop_root_embedding(Options& o);

} // namespace pelorin::backend
