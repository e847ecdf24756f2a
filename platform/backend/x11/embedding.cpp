// XSCREENSAVER_WINDOW naming a root window: no window of a daemon's.
#include <cstdio>
#include <cstdlib>

#include "platform/backend/x11/x11.h"
#include "platform/backend/x11/xlib.h"

namespace pelorin::backend {

void x11_drop_root_embedding() {
    const char* v = std::getenv("XSCREENSAVER_WINDOW");
    if (!v || !*v) return;
    char* end = nullptr;
    const unsigned long id = std::strtoul(v, &end, 0);
    if (id == 0 || !end || *end) return; // the backend says what is wrong with it
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    bool root = false;
    for (int s = 0; s < ScreenCount(dpy); ++s) root = root || RootWindow(dpy, s) == id;
    XCloseDisplay(dpy);
    if (!root) return;
    std::fprintf(stderr,
                 "pelorin.scr: XSCREENSAVER_WINDOW=%s is the root window, not a window of a screen "
                 "saver's; running as without it\n",
                 v);
    unsetenv("XSCREENSAVER_WINDOW");
}

} // namespace pelorin::backend
