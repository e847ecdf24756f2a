// The monitors that a saver runs on, one program each: as RandR 1.5 lists
// them, else the lit CRTCs of RandR 1.2, else Xinerama's screens, else the
// whole screen.
#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "platform/core/geometry.h"

namespace pelorin::x11_shared {

struct Monitor {
    Rect area;        // on the root, in device pixels
    int mm_width = 0; // physical size, 0 when not known
    int mm_height = 0;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The rules over what the server listed: each monitor clipped to the
// screen, empty ones dropped; mirrored ones (the same rectangle) once, the
// first; one that wholly holds another left out, for the ones it holds are
// drawn. None left: the whole screen. In the order found.
std::vector<Monitor> choose_monitors(const std::vector<Monitor>& found, Size screen);

// Of the lists that the server's sources gave (RandR 1.5 monitors, lit
// CRTCs, Xinerama, in that order), the index of the first that shows the
// most of the screen once chosen: a source that lists less of the screen
// than another (Xephyr's RandR under +xinerama names one of its screens) is
// passed over. -1 when every list is empty.
int best_source(const std::vector<std::vector<Monitor>>& lists, Size screen);

// What the server lists now, after the rules. Never changes its state.
std::vector<Monitor> screen_monitors(::Display* dpy, Window root);

} // namespace pelorin::x11_shared
