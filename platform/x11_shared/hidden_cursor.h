// A cursor of no visible pixels: what the pointer shows over the running
// saver and over the keeper's cover. Xlib only.
#pragma once

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

// The caller frees it with XFreeCursor.
Cursor make_hidden_cursor(::Display* dpy, Window root);

} // namespace pelorin::x11_shared
