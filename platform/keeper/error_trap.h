// The keeper ignores other clients' errors; the requests that need to know
// of their own failing make them inside an ErrorTrap or without_error.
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

// Counts every error that comes in while it lives as the trapped requests'.
// The server's word on a request is in once the reply to a later one has
// come (a sync, a grab): errors come in the order of their requests.
class ErrorTrap {
public:
    ErrorTrap() : before_(XSetErrorHandler(detail::trap_error)) { detail::g_trapped_error = 0; }
    ~ErrorTrap() { XSetErrorHandler(before_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed() const { return detail::g_trapped_error != 0; }

private:
    XErrorHandler before_;
};

// Makes the requests and waits for the server's answer to them: true when
// none of them failed. Earlier requests' errors are not theirs.
template <class F>
bool without_error(::Display* dpy, F&& requests) {
    XSync(dpy, False);
    const ErrorTrap trap;
    requests();
    XSync(dpy, False);
    return !trap.failed();
}

} // namespace pelorin::keeper
