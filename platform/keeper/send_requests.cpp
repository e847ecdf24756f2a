#include "platform/keeper/send_requests.h"

// Xlib's own header, for the send that XFlush makes: kept to this file.
#include <X11/Xlibint.h>

namespace pelorin::keeper {

void send_requests(::Display* dpy) {
    LockDisplay(dpy);
    _XSend(dpy, nullptr, 0);
    UnlockDisplay(dpy);
}

} // namespace pelorin::keeper
