// The display's key for the previous-instance rule. Xlib only.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

// The display's name without the screen (":0.0" and ":0" are one display).
std::string display_key(::Display* dpy);

} // namespace pelorin::x11_shared
