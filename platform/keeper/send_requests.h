// Sending what Xlib holds for the server, and nothing more: XFlush also
// reads the connection for events, two reads each time that find nothing
// when the keeper sleeps in poll and reads them when they come.
#pragma once

#include <X11/Xlib.h>

namespace pelorin::keeper {

void send_requests(::Display* dpy);

} // namespace pelorin::keeper
