// X error handling. Errors of single requests never end the program: they are
// logged once per kind. A lost connection ends it cleanly, with the status
// the platform's lock policy gives (1 for a locked saver, else 0).
#pragma once

#include "platform/backend/x11/xlib.h"

namespace pelorin::backend::x11 {

// Installs the process-wide handlers (once).
void install_error_handlers();

// The window of the daemon that hosts the program (XSCREENSAVER_WINDOW): the
// errors of requests on it are not reported, for the daemon destroys it when
// it stops the display mode, and a display mode ends quietly.
void set_host_window(XID window);

// Whether the connection to the server is gone; cleanup then skips X calls.
bool connection_lost();

// Whether the request of this serial number failed (among recent errors).
bool request_failed(unsigned long serial);

// Catches the errors of the requests made while it lives, instead of logging
// them. failed() waits for the server to have answered them.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed();
    int error_code() const { return code_; }

private:
    friend int on_x_error(::Display*, XErrorEvent*);
    ::Display* dpy_;
    ErrorTrap* outer_;
    int code_ = 0;
};

} // namespace pelorin::backend::x11
