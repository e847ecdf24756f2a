/*
 * Takes the name Xlib gives for the connection and has the core's display_key_of make the key.
 */
#include "platform/x11_shared/display_key.h"

#include "platform/core/display_key.h"

namespace pelorin::x11_shared {

std::string display_key(::Display* dpy) { return display_key_of(DisplayString(dpy)); }

} // namespace pelorin::x11_shared
