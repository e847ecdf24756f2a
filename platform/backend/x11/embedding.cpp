// XSCREENSAVER_WINDOW naming a root window: no window of a daemon's.
#include <cstdio>
#include <cstdlib>

#include "platform/backend/x11/x11.h"
#include "platform/backend/x11/xlib.h"

namespace pelorin::backend {

// Asks the server over a short connection of its own, closed again before anything changes. The
// options stay as they are for an id of zero, a display that cannot be opened, or an id that is no
// screen's root.
void x11_drop_root_embedding(Options& o) {
    const unsigned long id = o.embed_window;
    if (!id) return;
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    bool root = false;
    for (int s = 0; s < ScreenCount(dpy); ++s) root = root || RootWindow(dpy, s) == id;
    XCloseDisplay(dpy);
    if (!root) return;
    std::fprintf(stderr,
                 "pelorin.scr: XSCREENSAVER_WINDOW=0x%lx is the root window, not a window of a screen "
                 "saver's; running as without it\n",
                 id);
    o.embed_window = 0;
    // Goes together with the option, so that whoever reads the environment later, a child process
    // included, finds no window either.
    unsetenv(variable_name(Var::XScreensaverWindow));
}

} // namespace pelorin::backend
