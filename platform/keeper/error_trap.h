// The keeper ignores other clients' errors; the requests that need to know
// of their own failing make them inside without_error.
#pragma once

#include <X11/Xlib.h>

namespace pelorin::keeper {

namespace detail {
inline int g_trapped_error = 0;
inline int trap_error(::Display*, XErrorEvent* e) {
    g_trapped_error = e->error_code;
    return 0;
}
} // namespace detail

// Makes the requests and waits for the server's answer to them: true when
// none of them failed. Earlier requests' errors are not theirs.
template <class F>
bool without_error(::Display* dpy, F&& requests) {
    XSync(dpy, False);
    auto* before = XSetErrorHandler(detail::trap_error);
    detail::g_trapped_error = 0;
    requests();
    XSync(dpy, False);
    XSetErrorHandler(before);
    return detail::g_trapped_error == 0;
}

} // namespace pelorin::keeper
